#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and checks it as an application developer
# would meet it:
#  - the libraries (libnephora and libnephora_drawing) with their version and soname links,
#    and nothing else in the library folder but the CMake package, nephora.pc and
#    nephora-core.pc;
#  - exactly the public headers of src/ under include/nephora/: no private header (*_p.h, an
#    internal/ folder), nothing that is not a library header (the test harness), none missing;
#  - every installed header compiles on its own against the installed tree;
#  - a small program outside the source tree (consumer/) builds and runs once through
#    find_package(nephora) and once through pkg-config;
#  - a program linked with the main library alone (consumer/light.cc; nephora::core and
#    nephora-core.pc) loads nothing of the drawing stack until it decodes a picture, and then
#    loads the installed drawing library.
# --flags passes the build's sanitizer flags on to the consumer, which must link the same
# runtime as the instrumented library.
#
# The consumer's source ends in .cc so that the per-folder test glob (*.cpp) leaves it alone.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="" cxx="c++" version="" libdir="lib" includedir="include/nephora" flags=""
while (($#)); do
  case "$1" in
    --build) build="$2" ;;
    --cxx) cxx="$2" ;;
    --version) version="$2" ;;
    --libdir) libdir="$2" ;;
    --includedir) includedir="$2" ;;
    --flags) flags="$2" ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
  shift 2
done
if [ -z "$build" ] || [ -z "$version" ]; then
  echo "usage: $0 --build DIR --version X.Y.Z [--cxx C++] [--libdir D] [--includedir D] [--flags F]" >&2
  exit 2
fi
major="${version%%.*}"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A DESTDIR from the caller would stage the files outside the prefix checked here.
unset DESTDIR
echo "== cmake --install into $prefix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; exit 1; }

echo "== library folder"
lib="$prefix/$libdir"
for name in libnephora libnephora_drawing; do
  [ "$(readlink "$lib/$name.so" || true)" = "$name.so.$major" ] ||
    fail "$name.so does not link to $name.so.$major"
  [ "$(readlink "$lib/$name.so.$major" || true)" = "$name.so.$version" ] ||
    fail "$name.so.$major does not link to $name.so.$version"
  if [ ! -f "$lib/$name.so.$version" ] || [ -L "$lib/$name.so.$version" ]; then
    fail "$name.so.$version is missing"
  fi
  soname="$(readelf -d "$lib/$name.so.$version" 2>/dev/null | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')"
  [ "$soname" = "$name.so.$major" ] || fail "soname is '$soname', expected $name.so.$major"
done
# The main library needs none of the drawing stack (it loads the drawing library on demand).
heavy="$(readelf -d "$lib/libnephora.so.$version" | grep -E 'NEEDED.*(nephora_drawing|cairo|pango|glib|fontconfig|exiv2|tiff|gif|png|jpeg|icu)' || true)"
[ -z "$heavy" ] || fail "libnephora.so links the drawing stack:"$'\n'"$heavy"
expected_lib="cmake/nephora/nephoraConfig.cmake
cmake/nephora/nephoraConfigVersion.cmake
cmake/nephora/nephoraTargets.cmake
libnephora.so
libnephora.so.$major
libnephora.so.$version
libnephora_drawing.so
libnephora_drawing.so.$major
libnephora_drawing.so.$version
pkgconfig/nephora-core.pc
pkgconfig/nephora.pc"
actual_lib="$(cd "$lib" && find . \( -type f -o -type l \) ! -name 'nephoraTargets-*.cmake' | sed 's|^\./||' | LC_ALL=C sort)"
[ "$actual_lib" = "$expected_lib" ] ||
  fail "unexpected library folder contents:"$'\n'"$(diff <(echo "$expected_lib") <(echo "$actual_lib") || true)"
others="$(cd "$prefix" && find . -mindepth 1 -maxdepth 1 ! -name include ! -path "./${libdir%%/*}" | sed 's|^\./||')"
[ -z "$others" ] || fail "unexpected top-level folders in the prefix: $others"

echo "== installed headers"
inc="$prefix/$includedir"
installed="$(cd "$inc" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
public="$(cd "$root/src" && find . -type f -name '*.h' ! -name '*_p.h' ! -path '*/internal/*' \
  ! -path './design/*' | sed 's|^\./||' | LC_ALL=C sort)"
echo "$(echo "$installed" | grep -c .) headers installed"
while IFS= read -r h; do
  [ -n "$h" ] || continue
  case "$h" in
    *_p.h | internal/* | */internal/*) fail "private header installed: $h" ;;
    *.h) [ -f "$root/src/$h" ] || fail "installed header is not a library header: $h" ;;
    *) fail "installed file is not a header: $h" ;;
  esac
done <<<"$installed"
missing="$(comm -13 <(echo "$installed") <(echo "$public"))"
[ -z "$missing" ] || fail "public headers not installed:"$'\n'"$missing"

# A public header that includes a private one cannot be used from the installed tree.
while IFS= read -r h; do
  [ -n "$h" ] || continue
  grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*(_p\.h|(^|/)internal/)' "$inc/$h" |
    while IFS= read -r line; do echo "FAIL: $h includes a private header: $line"; done || true
done <<<"$installed" | tee "$tmp/private-includes"
[ ! -s "$tmp/private-includes" ] || failures=$((failures + 1))

# Compiling every header alone is the slow part: it runs beside the consumer builds and its
# result is read at the end.
export inc cxx tmp
compile_alone() {
  local log="$tmp/alone/${1//\//_}.log"
  echo "#include \"$1\"" | "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -I"$inc" -x c++ - \
    >"$log" 2>&1 || echo "$1" >"$log.failed"
}
export -f compile_alone
mkdir "$tmp/alone"
# shellcheck disable=SC2016 # $1 expands in the inner shell
echo "$installed" | xargs -P "$(nproc)" -I{} bash -c 'compile_alone "$1"' _ {} &
alone_pid=$!

run_consumer() {
  local out
  out="$("$@")" || { fail "$1 failed: $out"; return; }
  echo "$out"
  [[ "$out" =~ ^TWexDropBox\ [0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$1 printed '$out'"
}

run_light() {
  local out
  out="$("$@")" || { fail "$1 failed: $out"; return; }
  echo "$out"
  [ "$out" = "light $lib/libnephora_drawing.so.$version" ] || fail "$1 printed '$out'"
}

echo "== find_package(nephora)"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if cmake -S "$here/consumer" -B "$tmp/cmake" "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DNEPHORA_REQUEST="$version" -DNEPHORA_EXPECTED="$version" \
  >"$tmp/cmake.log" 2>&1 && cmake --build "$tmp/cmake" >>"$tmp/cmake.log" 2>&1; then
  found="$(sed -n 's/^nephora_DIR:PATH=//p' "$tmp/cmake/CMakeCache.txt")"
  [ "$found" = "$lib/cmake/nephora" ] || fail "found the package in '$found', not in the prefix"
  run_consumer "$tmp/cmake/consumer"
  run_light "$tmp/cmake/light"
else
  cat "$tmp/cmake.log" >&2
  fail "the CMake consumer did not configure or build"
fi
# The package accepts the same major version only: the soname changes with it.
requests=("$((major + 1)).0")
((major == 0)) || requests+=("$((major - 1)).0")
for request in "${requests[@]}"; do
  cmake -S "$here/consumer" -B "$tmp/cmake-$request" "${generator[@]}" \
    -DCMAKE_PREFIX_PATH="$prefix" -DNEPHORA_REQUEST="$request" >"$tmp/request.log" 2>&1 || true
  grep -q "compatible with requested version \"$request\"" "$tmp/request.log" ||
    fail "find_package(nephora $request) did not refuse version $version"
done

echo "== pkg-config --cflags --libs nephora"
export PKG_CONFIG_PATH="$lib/pkgconfig"
pc_version="$(pkg-config --modversion nephora)" || fail "pkg-config does not find nephora"
[ "$pc_version" = "$version" ] || fail "pkg-config reports version '$pc_version'"
# pc_consumer PACKAGE SOURCE PROGRAM RUNNER: builds SOURCE with the package's flags and runs
# it through RUNNER.
pc_consumer() {
  local pc_flags
  pc_flags="$(pkg-config --cflags --libs "$1")" || { fail "pkg-config does not find $1"; return; }
  # shellcheck disable=SC2086
  if "$cxx" -std=c++20 $flags "$2" -o "$3" $pc_flags -Wl,-rpath,"$lib" 2>"$3.log"; then
    "$4" "$3"
  else
    cat "$3.log" >&2
    fail "the pkg-config consumer of $1 did not build"
  fi
}
pc_consumer nephora "$here/consumer/consumer.cc" "$tmp/consumer-pc" run_consumer

echo "== pkg-config --cflags --libs nephora-core"
pc_consumer nephora-core "$here/consumer/light.cc" "$tmp/light-pc" run_light

echo "== every installed header compiles on its own"
wait "$alone_pid" || true
not_alone="$(cat "$tmp"/alone/*.failed 2>/dev/null || true)"
if [ -n "$not_alone" ]; then
  fail "headers that do not compile on their own:"$'\n'"$not_alone"
  for f in "$tmp"/alone/*.failed; do cat "${f%.failed}" >&2; done
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install checks passed"
