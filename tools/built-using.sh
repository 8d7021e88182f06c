#!/usr/bin/env bash
# Prints the Built-Using field for a statically linked program: the source
# package and version of every file that its link map shows went into it
# from outside the build (start files, archive members), as
# "src (= version), ...". Fails when such a file belongs to no package, since
# then the field could not name it.
# Usage: tools/built-using.sh LINK_MAP
set -euo pipefail
map="$1"

# Objects, and archives of which a member was taken: bfd's maps list
# archives it merely searched too, but a member only as "archive(member)".
mapfile -t inputs < <(
  grep -oE '(^|[[:space:]])/[^[:space:]():]+\.(o|a\()' "$map" | sed 's/^[[:space:]]*//; s/($//' |
    while read -r path; do realpath -ms "$path"; done | sort -u
)
[ ${#inputs[@]} -gt 0 ] || { echo "built-using: no input from outside the build in $map" >&2; exit 1; }

declare -A sources=()
for path in "${inputs[@]}"; do
  owner="$(dpkg-query -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1)" || true
  [ -n "$owner" ] || { echo "built-using: $path belongs to no installed package" >&2; exit 1; }
  sources["$(dpkg-query -W -f='${source:Package} (= ${source:Version})' "$owner")"]=1
done
printf '%s\n' "${!sources[@]}" | sort | paste -sd, | sed 's/,/, /g'
