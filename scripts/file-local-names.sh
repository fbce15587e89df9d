#!/usr/bin/env bash
# Lists file-local functions (anonymous namespace or `static`) whose name is defined in more than
# one source that the unity build compiles together: a folder of the library (src/core and
# src/webdav with all their rooms), a whole test program. Two such helpers would meet in one unit: with the same signature the build fails,
# with different signatures a call may silently take the other file's overload.
#
#   bash scripts/file-local-names.sh [BUILD_DIR]
#
# BUILD_DIR is a build made without unity (-DCMAKE_UNITY_BUILD=OFF), so that each object holds
# one source; default build/test. Prints each clash and exits 1 when there is one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/test}"
[[ -d "$build" ]] || { echo "no build folder: $build" >&2; exit 1; }

found="$(
  find "$build" -path '*/CMakeFiles/*.dir/*' -name '*.o' -not -path '*/Unity/*' | sort |
    while read -r obj; do
      # <target>.dir/<folder of the source> in the library, <target>.dir in a test program
      # and in the test support library: the scope in which names must be unique.
      scope="${obj#*/CMakeFiles/}"
      scope="$(dirname "$scope")"
      [[ "$scope" == test_*.dir* || "$scope" == nephora_test_support.dir* ]] &&
        scope="${scope%%.dir*}.dir"
      # The rooms of src/core and of src/webdav are batched as one folder each.
      [[ "$scope" =~ ^(nephora\.dir/src/(core|webdav))/ ]] && scope="${BASH_REMATCH[1]}"
      # Only the library, the test support and the test programs are built in batches.
      [[ "$scope" == nephora.dir* || "$scope" == test_*.dir* ||
        "$scope" == nephora_test_support.dir ]] || continue
      # Local text symbols (t) are the functions with internal linkage; a member function or
      # a local lambda has "::" after the last anonymous namespace and is left out, since two
      # same-named types in one unit are a compile error anyway.
      nm --defined-only "$obj" 2>/dev/null | awk '$2 == "t" { print $3 }' | c++filt |
        awk -v scope="$scope" -v obj="${obj##*/}" '
          { n = $0; ns = ""
            # The enclosing namespace stays part of the name: helpers of the same name in the
            # namespaces of two services do not meet.
            if (match(n, /^.*\(anonymous namespace\)::/)) {
              ns = substr(n, 1, RLENGTH); n = substr(n, RLENGTH + 1)
              gsub(/\(anonymous namespace\)::/, "", ns)
            }
            sub(/\(.*$/, "", n); sub(/<.*$/, "", n)
            if (n == "" || n ~ /::/ || n ~ /^[._]/ || n ~ /[ {}]/) next
            print scope "\t" ns n "\t" obj }'
    done | sort -u
)"

clashes="$(echo "$found" | awk -F'\t' 'NF == 3 { k = $1 "\t" $2; if (!(k in seen)) { seen[k] = $3; next }
  if (index(" " files[k] " ", " " $3 " ") == 0) files[k] = files[k] " " $3 }
  END { for (k in files) { split(k, p, "\t"); printf "%s: %s in %s%s\n", p[1], p[2], seen[k], files[k] } }' | sort)"

if [[ -n "$clashes" ]]; then
  echo "File-local functions defined in more than one source of a batch scope:"
  echo "$clashes"
  exit 1
fi
echo "No file-local function name repeats within a folder or test program."
