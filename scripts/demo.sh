#!/usr/bin/env bash
# Installs what is needed, builds the library and runs the demo program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
build="${NEPHORA_BUILD_DIR:-$root/build/demo}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNEPHORA_TESTS=OFF -DNEPHORA_EXAMPLES=ON
cmake --build "$build" -j "$(nproc)" --target nephora_demo
"$build/examples/nephora_demo" "$@"
