#!/usr/bin/env bash
# Checks that the includes between the rooms of a folder point down: a room may include its
# own files and the rooms below it in the folder's order, never a room above it. Files lying
# directly in the folder (an umbrella header, a registration unit) sit above every room.
#
#   bash scripts/check-rooms.sh [REPOSITORY_ROOT]
#
# Prints each include that points up (or into a room the table does not know) as
# "file:line: room -> room (include)" and exits with status 1 when there is one.

# The folders in rooms, each with its rooms from the top down.
ROOMS=(
  "src/platform   ui gdiplus drawing data net markup values system objects"
  "src/webdav     dialogs dataset caldav carddav storage tree protocol"
  "src/core       accounts signin storage rpc base convert"
)

set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
status=0
for entry in "${ROOMS[@]}"; do
  read -r folder order <<<"$entry"
  [[ -d "$root/$folder" ]] || { echo "check-rooms: no folder $folder" >&2; status=1; continue; }
  # The include prefix of the folder: "webdav/" for src/webdav.
  prefix="${folder#src/}/"
  found="$(cd "$root" && find "$folder" -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort |
    xargs -r awk -v folder="$folder" -v prefix="$prefix" -v order="$order" '
      BEGIN { n = split(order, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i }
      # The room of a path below the folder ("" for a file lying in the folder itself).
      function room(rel,  p) { p = index(rel, "/"); return p ? substr(rel, 1, p - 1) : "" }
      FNR == 1 { from = room(substr(FILENAME, length(folder) + 2)) }
      /^[ \t]*#[ \t]*include[ \t]*"/ {
        inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
        if (index(inc, prefix) != 1) next
        to = room(substr(inc, length(prefix) + 1))
        if (to == from) next
        bad = ""
        if (from != "" && !(from in rank)) bad = "room " from " is not in the table"
        else if (to == "") bad = "includes the folder'"'"'s top"
        else if (!(to in rank)) bad = "room " to " is not in the table"
        else if (from != "" && rank[to] <= rank[from]) bad = "points up"
        if (bad != "")
          printf "%s:%d: %s -> %s (%s): %s\n", FILENAME, FNR, from == "" ? "(top)" : from,
                 to == "" ? "(top)" : to, inc, bad
      }')"
  if [[ -n "$found" ]]; then
    echo "$found"
    status=1
  fi
done
if [[ $status -eq 0 ]]; then
  echo "check-rooms: every include between rooms points down"
fi
exit "$status"
