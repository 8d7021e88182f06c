#!/usr/bin/env bash
# Runs a program on the arguments of every outcome of the table
# (tests/expected/outcomes.tsv), or of one, and compares its answer on its
# stream, the other stream (empty) and its exit status byte for byte: an
# "ok: LABEL, outcome NAME" line for each that holds, what the program
# wrote for each that does not, and the closing count. For the tools that
# judge a program built or installed elsewhere (tools/architectures.sh, the
# emulator's trust in tools/emulation.sh, the package check).
# Usage: tests/outcomes_check.sh [--outcome NAME] LABEL COMMAND...
#   COMMAND: the program, behind whatever runs it (an emulator)
set -uo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
# shellcheck source=tools/report.sh
source "$here/../tools/report.sh"
# shellcheck source=tests/support/outcomes.sh
source "$here/support/outcomes.sh"
only=""
if [ "${1:-}" = --outcome ]; then
  only="$2"
  shift 2
fi
[ $# -ge 2 ] || { echo "usage: tests/outcomes_check.sh [--outcome NAME] LABEL COMMAND..." >&2; exit 2; }
label="$1"
shift
load_outcomes "$here/expected" || exit 1
if [ -n "$only" ]; then
  [ -n "${stream[$only]:-}" ] || { echo "outcomes: no outcome $only in the table" >&2; exit 2; }
  outcomes=("$only")
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
check_outcomes "$label" "$work" "$@"
# A table that gives no outcome checks nothing.
[ "$passes" -gt 0 ] || [ "$failures" -gt 0 ] || fail "outcomes: the table gives no outcome to check"
finish
