#!/usr/bin/env bash
# Installs what is needed, builds the library, its tests and the demo with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs every test (the demo against its fake included).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
build="${NEPHORA_BUILD_DIR:-$root/build/test}"
jobs="$(nproc)"
# -O0: under the sanitizers, optimising costs about half of the compile time and the checks
# stay the same; set explicitly so that a build folder configured with other flags follows.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNEPHORA_SANITIZE=ON \
  -DNEPHORA_TESTS=ON -DNEPHORA_EXAMPLES=ON -DCMAKE_CXX_FLAGS="-O0"
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" "$@"
