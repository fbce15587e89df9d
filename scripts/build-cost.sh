#!/usr/bin/env bash
# Reports what a build cost: the total seconds of compile and link jobs, the seconds per top
# folder (src/core, src/webdav, src/storage, ..., tests/<folder>; src/platform per room), the
# slowest units, and the library's and the tests' seconds per thousand lines side by side.
# src/core and src/webdav are not split by room: the unity build batches their rooms together,
# and a batch is booked to the folder of its first source.
#
#   bash scripts/build-cost.sh [BUILD_DIR]          job times from BUILD_DIR/.ninja_log (wall
#                                                   seconds of each job; default build/test)
#   bash scripts/build-cost.sh --cpu [BUILD_DIR]    CPU seconds (user+sys) of each job, recorded
#                                                   by the launcher below; steadier than wall
#                                                   times on a loaded machine
#
# Recording CPU times: configure a fresh build folder with this script as compiler and linker
# launcher, e.g.
#   cmake -S . -B build/cost ... \
#     "-DCMAKE_CXX_COMPILER_LAUNCHER=bash;$PWD/scripts/build-cost.sh;--record" \
#     "-DCMAKE_CXX_LINKER_LAUNCHER=bash;$PWD/scripts/build-cost.sh;--record"
# and build it without ccache (CCACHE_DISABLE=1), from clean, so that every unit is compiled.
# Each job appends "seconds<TAB>output" to .cpu_log in the build folder.
set -euo pipefail

if [[ "${1:-}" == "--record" ]]; then
  shift
  out=""
  prev=""
  for a in "$@"; do
    [[ "$prev" == "-o" ]] && out="$a"
    prev="$a"
  done
  rc=0
  "$@" || rc=$?
  # The second line of `times` holds the user and system time of this shell's children;
  # `times` must run in this shell (not in a pipe or command substitution) to see them.
  tmp="$(mktemp)"
  times >"$tmp"
  sed -n 2p "$tmp" | awk -v out="$out" '
    function secs(s,  m) { m = s; sub(/m.*/, "", m); sub(/^[0-9]+m/, "", s); sub(/s$/, "", s);
                           return m * 60 + s }
    { printf "%.3f\t%s\n", secs($1) + secs($2), out }' >>.cpu_log
  rm -f "$tmp"
  exit "$rc"
fi

mode=ninja
if [[ "${1:-}" == "--cpu" ]]; then
  mode=cpu
  shift
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/test}"
[[ -d "$build" ]] || { echo "no build folder: $build" >&2; exit 1; }

# Lines "seconds<TAB>output"; the last entry for an output wins (a rebuild replaces it).
jobs() {
  if [[ "$mode" == cpu ]]; then
    [[ -f "$build/.cpu_log" ]] || { echo "no $build/.cpu_log (see --record)" >&2; exit 1; }
    cat "$build/.cpu_log"
  else
    [[ -f "$build/.ninja_log" ]] || { echo "no $build/.ninja_log" >&2; exit 1; }
    awk '!/^#/ { printf "%.3f\t%s\n", ($2 - $1) / 1000, $4 }' "$build/.ninja_log"
  fi
}

# Maps an output of the build to the source it was made from (relative to the repository), or
# to "link", "pch" or "other". CMake names an object after its source:
# <folder of the CMakeLists>/CMakeFiles/<target>.dir/<source relative to that folder>.o
# A unity unit is named after the first source it includes.
classify() {
  awk -F'\t' -v build="$build" -v root="$root/" '
    function unity_source(obj,  file, line, src) {
      file = build "/" obj; sub(/\.o$/, "", file)
      while ((getline line < file) > 0) {
        if (line ~ /^#include "/) { src = line; sub(/^#include "/, "", src); sub(/".*/, "", src); break }
      }
      close(file)
      if (index(src, root) == 1) src = substr(src, length(root) + 1)
      return src == "" ? "other" : src " (unity)"
    }
    {
      secs = $1; out = $2; kind = "other"; src = out
      if (out ~ /\.gch$|\.pch$/) { kind = "pch"; src = out }
      else if (out ~ /\.o$/ && out ~ /CMakeFiles\/[^\/]+\.dir\//) {
        kind = "compile"
        if (out ~ /\/Unity\/unity_[^\/]*\.o$/) src = unity_source(out)
        else {
          pre = out; sub(/CMakeFiles\/.*/, "", pre)
          rel = out; sub(/^.*CMakeFiles\/[^\/]+\.dir\//, "", rel); sub(/\.o$/, "", rel)
          while (rel ~ /^__\//) { sub(/^__\//, "", rel); sub(/[^\/]*\/$/, "", pre) }
          src = pre rel
        }
      } else if (out ~ /\.(so|a)(\.[0-9.]+)?$/ || out ~ /(^|\/)(test_|nephora_|[a-z_]*_bench)[^\/.]*$/) {
        kind = "link"
      }
      if (kind == "other") next
      printf "%s\t%s\t%s\n", secs, kind, src
    }'
}

data="$(jobs | awk -F'\t' '{ last[$2] = $1 } END { for (o in last) printf "%s\t%s\n", last[o], o }' | classify)"

echo "$data" | awk -F'\t' -v mode="$mode" '
  { total += $1; n[$2]++; t[$2] += $1 }
  END {
    printf "Build cost (%s): %.1f s in %d jobs\n", mode == "cpu" ? "CPU seconds, user+sys" : \
      "job seconds from .ninja_log", total, NR
    printf "  compile %.1f s (%d units), precompiled headers %.1f s (%d), link %.1f s (%d)\n",
      t["compile"], n["compile"], t["pch"], n["pch"], t["link"], n["link"]
  }'
echo
echo "Seconds per folder:"
echo "$data" | awk -F'\t' '
  { f = $3
    if ($2 == "link") f = "(link)"
    else if ($2 == "pch") f = "(precompiled headers)"
    else { sub(/ \(unity\)$/, "", f); n = split(f, p, "/")
           f = (p[1] == "src" || p[1] == "tests") && n > 2 ? p[1] "/" p[2] : (n > 1 ? p[1] : ".")
           if (p[1] == "src" && p[2] == "platform" && n > 3) f = f "/" p[3] }
    s[f] += $1 }
  END { for (f in s) printf "%8.1f  %s\n", s[f], f }' | sort -rn
echo
echo "Slowest units:"
echo "$data" | awk -F'\t' '$2 != "link" { printf "%8.1f  %s\n", $1, $3 }' | sort -rn | head -15 || true
echo
# The library against its tests, per thousand lines of the .cpp and .h files git tracks under
# src/ and tests/. Each side carries its own precompiled headers and links: the library's are
# those of the nephora targets (libnephora*.so and the plug-in), the tests' those under tests/
# (the test programs, the shared test header); the fake-service harness and the test support
# library are compiled from tests/support and count as tests. The demo, the fuzz replay and
# anything else count on neither side.
echo "Library and tests per thousand lines:"
lines() { git -C "$root" ls-files -- "$1" | grep -E '\.(cpp|h)$' | (cd "$root" && xargs cat) | wc -l; }
src_lines="$(lines src)"
test_lines="$(lines tests)"
echo "$data" | awk -F'\t' -v sl="$src_lines" -v tl="$test_lines" '
  { side = ""
    if ($2 == "compile") { if ($3 ~ /^src\//) side = "src"; else if ($3 ~ /^tests\//) side = "tests" }
    else if ($2 == "pch") { if ($3 ~ /^tests\//) side = "tests"; else if ($3 ~ /^CMakeFiles\/nephora/) side = "src" }
    else if ($2 == "link") { if ($3 ~ /^tests\//) side = "tests"; else if ($3 ~ /^lib(nephora|nephora_drawing|nephora_design)\./) side = "src" }
    if (side == "") next
    s[side] += $1; n[side]++ }
  END {
    printf "  %-6s %8.1f s in %3d jobs  %7d lines  %6.2f s per kLOC\n", "src", s["src"], n["src"], sl, s["src"] * 1000 / sl
    printf "  %-6s %8.1f s in %3d jobs  %7d lines  %6.2f s per kLOC\n", "tests", s["tests"], n["tests"], tl, s["tests"] * 1000 / tl
  }'
