#!/usr/bin/env bash
# The checks that hold a table fail on the faults they are there for, each
# put into a copy of what they read:
# - the architecture table's check (tests/architecture_table_check.sh), on
#   a README whose list has an item the table lacks, or a release's line
#   that names an architecture the table does not give that release;
# - the outcome table's reader (tests/support/outcome_table.py), on a row
#   with an escape it does not know, a row of too few fields, and a name
#   given twice, each refused with its line.
# Usage: tests/table_checks_faults.sh
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=tools/report.sh
source "$here/../tools/report.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# refused MESSAGE WANTED COMMAND...: passes when COMMAND fails with WANTED
# among its lines.
refused() {
  local message="$1" wanted="$2" lines
  shift 2
  if lines="$("$@" 2>&1)"; then
    fail "$message: passed"
  elif ! grep -qF -- "$wanted" <<<"$lines"; then
    fail "$message: failed without '$wanted':" && echo "$lines"
  else
    pass
  fi
}

readme="$here/../README.md"
sed 's/^- amd64, natively: every test and check;$/&\n- mips64el, natively: every test and check;/' "$readme" >"$work/extra-item.md"
refused "an item the table lacks" "only in README.md: mips64el" \
  bash "$here/architecture_table_check.sh" "$work/extra-item.md"
sed 's/^  - trixie (Debian 13): armel,/&mips64el,/' "$readme" >"$work/extra-name.md"
refused "a release's line naming an architecture its rows do not give it" "only in README.md: mips64el" \
  bash "$here/architecture_table_check.sh" "$work/extra-name.md"

# A copy of the expected texts, its table with one fault at a time.
row_fault() {
  local name="$1" row="$2"
  mkdir -p "$work/$name/folder"
  cp "$here/expected/"*.txt "$work/$name/"
  { cat "$here/expected/outcomes.tsv"; printf '%s\n' "$row"; } >"$work/$name/outcomes.tsv"
}
lines="$(($(wc -l <"$here/expected/outcomes.tsv") + 1))"
row_fault escape $'odd\t-\t1\t0\tx\\q\\n\tp2f'
refused "an unknown escape" "outcomes.tsv:$lines: an unknown escape, \\q" \
  python3 "$here/support/outcome_table.py" "$work/escape/folder" "$work/escape"
row_fault short $'short\t-\t1'
refused "a row of too few fields" "outcomes.tsv:$lines: not a row" \
  python3 "$here/support/outcome_table.py" "$work/short/folder" "$work/short"
row_fault twice $'nil\t-\t1\t0\t<nil>\\n'
refused "a name given twice" "outcomes.tsv:$lines: not a row" \
  python3 "$here/support/outcome_table.py" "$work/twice/folder" "$work/twice"
finish
