#!/usr/bin/env bash
# Builds the library, its tests, the demo and the benchmarks with clang++ and -Werror, so
# that every warning clang finds under -Wall -Wextra stops the build. With --test it also
# runs the test suite. With --library it builds the library alone (no tests, demo or
# benchmarks, without optimising): the cheapest build that catches what only clang refuses,
# which CI runs after the test suite.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mode="${1:-}"
bash "$root/scripts/install-deps.sh" --clang
jobs="${NEPHORA_JOBS:-$(nproc)}"
if [ "$mode" = "--library" ]; then
  build="${NEPHORA_BUILD_DIR:-$root/build/clang-library}"
  options=(-DNEPHORA_TESTS=OFF -DNEPHORA_EXAMPLES=OFF -DNEPHORA_BENCH=OFF -DNEPHORA_UNITY=ON
    -DCMAKE_CXX_FLAGS="-O0 -Werror")
else
  build="${NEPHORA_BUILD_DIR:-$root/build/clang}"
  options=(-DNEPHORA_TESTS=ON -DNEPHORA_EXAMPLES=ON -DNEPHORA_BENCH=ON
    -DCMAKE_CXX_FLAGS="-O1 -Werror")
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  "${options[@]}"
cmake --build "$build" -j "$jobs"
if [ "$mode" = "--test" ]; then
  cd "$build"
  ctest --output-on-failure -j "$jobs"
fi
