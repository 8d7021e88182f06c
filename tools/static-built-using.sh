#!/usr/bin/env bash
# Prints the Static-Built-Using field of the statically linked programs
# (p2f-cli and its completion engine): the source package and version of
# everything that went into them from outside the build, as
# "src (= version), ...":
# - what the links took: the files their link maps show (musl's start files
#   and the members of libc.a, and of libgcc.a where a division calls it);
# - what the compiler took from libc++'s headers, whose templates are
#   compiled into the program: the headers that ninja recorded as the
#   objects' dependencies.
# Fails when such a file belongs to no package, since then the field could
# not name it. The C library's and the compiler's own headers add no code
# of theirs (declarations, macros, types) and are not named.
# Usage: tools/static-built-using.sh BUILD_DIR    (the maps are BUILD_DIR/p2f-cli.map and
#                                                  BUILD_DIR/p2f-cli-complete.map)
set -euo pipefail
build="$1"
maps=("$build/p2f-cli.map" "$build/p2f-cli-complete.map")

# Objects, and archives of which a member was taken: bfd's maps list
# archives it merely searched too, but a member only as "archive(member)".
mapfile -t linked < <(
  grep -hoE '(^|[[:space:]])/[^[:space:]():]+\.(o|a\()' "${maps[@]}" | sed 's/^[[:space:]]*//; s/($//' |
    while read -r path; do realpath -ms "$path"; done | sort -u
)
[ ${#linked[@]} -gt 0 ] || { echo "static-built-using: no input from outside the build in ${maps[*]}" >&2; exit 1; }
mapfile -t headers < <(
  ninja -C "$build" -t deps | sed -n 's/^[[:space:]]\+\(\/.*\/c++\/v1\/.*\)$/\1/p' |
    while read -r path; do realpath -e "$path"; done | sort -u
)
[ ${#headers[@]} -gt 0 ] || { echo "static-built-using: no libc++ header among the dependencies in $build" >&2; exit 1; }

# Every file must have an owner: dpkg-query fails for any it cannot place.
owned="$(dpkg-query -S "${linked[@]}" "${headers[@]}" 2>/dev/null)" ||
  { echo "static-built-using: a file that went into the program belongs to no installed package" >&2; exit 1; }
declare -A owners=()
while IFS= read -r line; do
  owners["${line%%: *}"]=1
done < <(grep -v '^diversion by' <<<"$owned")

declare -A sources=()
for owner in "${!owners[@]}"; do
  for package in ${owner//,/ }; do
    sources["$(dpkg-query -W -f='${source:Package} (= ${source:Version})' "$package")"]=1
  done
done
printf '%s\n' "${!sources[@]}" | sort | paste -sd, | sed 's/,/, /g'
