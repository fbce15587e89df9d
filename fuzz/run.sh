#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# and fuzzes each target for a bounded time, one after the other.
#
#   bash fuzz/run.sh [SECONDS] [TARGET...]      (default: 300 seconds, every target)
#
# The corpus grows in build/fuzz/corpus/<target>/, starting from the target's seeds; inputs
# (up to 64 KB, so that costs that grow with the size show) that fail land in
# build/fuzz/crashes/<target>/. Replay one with
#   build/fuzz/fuzz/fuzz_replay --run TARGET FILE
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${NEPHORA_FUZZ_BUILD_DIR:-$root/build/fuzz}"
seconds="${1:-300}"
shift || true
bash "$root/scripts/install-deps.sh" --clang
CXX="${CXX:-clang++-14}" cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DNEPHORA_SANITIZE=ON -DNEPHORA_FUZZ=ON -DNEPHORA_TESTS=OFF -DNEPHORA_EXAMPLES=OFF \
  -DCMAKE_CXX_FLAGS="-O1 -g ${CXXFLAGS:-}"
cmake --build "$build" -j "${NEPHORA_FUZZ_JOBS:-2}"
replay="$build/fuzz/fuzz_replay"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then mapfile -t targets < <("$replay" --list); fi
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/crashes/$t"
  mapfile -t seeds < <("$replay" --data "$root/tests/data" --fuzz "$root/fuzz" --seeds "$t")
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -artifact_prefix="$build/crashes/$t/" "$build/corpus/$t" "${seeds[@]}"
done
