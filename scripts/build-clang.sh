#!/usr/bin/env bash
# Builds the library, its tests, the demo and the benchmarks with clang++ and -Werror, so
# that every warning clang finds under -Wall -Wextra stops the build. With --test it also
# runs the test suite. CI builds with GCC only; this checks the code against a second
# compiler.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
if ! command -v clang++ >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends clang
fi
build="${NEPHORA_BUILD_DIR:-$root/build/clang}"
jobs="${NEPHORA_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DNEPHORA_TESTS=ON -DNEPHORA_EXAMPLES=ON -DNEPHORA_BENCH=ON -DCMAKE_CXX_FLAGS="-O1 -Werror"
cmake --build "$build" -j "$jobs"
if [ "${1:-}" = "--test" ]; then
  cd "$build"
  ctest --output-on-failure -j "$jobs"
fi
