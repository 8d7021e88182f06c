#!/usr/bin/env bash
# Holds the tree to the table of architectures (tools/architectures.tsv):
# - debian/control's cross lines are the table's cross packages, each for
#   its architecture, no more and no fewer;
# - every architecture that a preset, a script, a CMake file, the
#   packaging or a document names (a word that dpkg-architecture -L knows)
#   is in the table;
# - the facts that only the table holds appear nowhere else in the tree:
#   the GNU types, qemu's names where they are not Debian's, and the canary
#   forms;
# - the README's list of architectures is the table's: each row tested
#   natively or by its suites opens an item of its own, and each release's
#   line of those tested by their answers names exactly the rows that give
#   that release and "answers".
# Usage: architecture_table_check.sh [README]
# README: the README whose list is held to the table (default: the tree's).
set -uo pipefail
readme="$(realpath "${1:-$(dirname "${BASH_SOURCE[0]}")/../README.md}")"
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
# shellcheck source=tools/report.sh
source tools/report.sh
# shellcheck source=tools/architecture_table.sh
source tools/architecture_table.sh
require_tools "architecture table" git dpkg-architecture
mapfile -t table < <(all_architectures)

# The cross lines, as "PACKAGE ARCH".
wanted="$(for arch in "${table[@]}"; do
  package="$(architecture_field "$arch" cross_package)"
  [ "$package" = - ] || echo "$package $arch"
done | sort)"
declared="$(cross_lines | awk -F'\t' '{print $1, $3}' | sort)"
expect "architecture table: debian/control's cross lines differ from the table's:
$(diff <(echo "$declared") <(echo "$wanted") | sed -n 's/^< /  only in debian\/control: /p; s/^> /  only in the table: /p')" \
  [ "$declared" == "$wanted" ]

# Every Debian architecture named in the code around the program.
mapfile -t known < <(dpkg-architecture -L)
mapfile -t files < <(git ls-files '*.sh' '*.py' '*.cmake' '*/CMakeLists.txt' CMakeLists.txt CMakePresets.json \
  run run-tests .ci/run debian/control debian/rules 'debian/tests/*' completions README.md '*.md')
named="$(grep -ohwE "$(IFS='|'; echo "${known[*]}")" "${files[@]}" | sort -u)"
stray=""
for name in $(comm -23 <(echo "$named") <(printf '%s\n' "${table[@]}" | sort)); do
  stray+="
  $name in: $(grep -lwF -e "$name" "${files[@]}" | paste -sd' ')"
done
expect "architecture table: named in the tree but not in tools/architectures.tsv:$stray" [ -z "$stray" ]

# The table's own facts, found anywhere else in the tree.
elsewhere=""
for arch in "${table[@]}"; do
  facts=("$(architecture_field "$arch" gnu_type)" "$(architecture_field "$arch" canary)")
  qemu="$(architecture_field "$arch" qemu)"
  [ "$qemu" = "$arch" ] || facts+=("$qemu")
  for fact in "${facts[@]}"; do
    # (debian/control's cross lines name the table's packages, checked above.)
    found="$(git grep -nwF -e "$fact" -- . ':!tools/architectures.tsv' ':!bench/startup.svg' |
      grep -Ev '^debian/control:[0-9]+: *[^ ]+ \[[^]]*\] <cross>,?$' | cut -d: -f1 | sort -u | paste -sd' ')"
    [ -z "$found" ] || elsewhere+="
  $arch's '$fact' in: $found"
  done
done
expect "architecture table: facts that only the table holds, found elsewhere:$elsewhere" [ -z "$elsewhere" ]

# The README's list, from the line that names the table to the cross build:
# "- ARCH..." items, and "  - SUITE (...): ARCH, ARCH;" lines.
list="$(sed -n '/^.tools\/architectures.tsv., each on the releases/,/^A cross build/p' "$readme")"
opened="$(sed -n 's/^- \([a-z0-9]*\)[ ,].*/\1/p' <<<"$list" | grep -xF -f <(printf '%s\n' "${known[@]}") | sort)"
wanted="$(for arch in "${table[@]}"; do
  [ "$(architecture_field "$arch" tested)" = answers ] || echo "$arch"
done | sort)"
expect "architecture table: the README's items of architectures tested natively or by their suites differ:
$(diff <(echo "$opened") <(echo "$wanted") | sed -n 's/^< /  only in README.md: /p; s/^> /  only in the table: /p')" \
  [ "$opened" == "$wanted" ]
for suite in $(for arch in "${table[@]}"; do architecture_field "$arch" releases | tr , '\n'; done | sort -u); do
  listed="$(sed -n "s/^  - $suite ([^)]*): \(.*\)[;.]\$/\1/p" <<<"$list" | tr -d ' ' | tr , '\n' | sort)"
  answered="$(comm -12 <(architectures_where releases "$suite" | sort) <(architectures_where tested answers | sort))"
  expect "architecture table: the README's line of $suite lists otherwise than the table's rows answered on it:
$(diff <(echo "$listed") <(echo "$answered") | sed -n 's/^< /  only in README.md: /p; s/^> /  only in the table: /p')" \
    [ "$listed" == "$answered" ]
done
finish
