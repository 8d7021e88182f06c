#!/usr/bin/env bash
# Runs the program under valgrind's memcheck for the end-to-end command lines
# and stream states, and fails on any invalid read or write, any use of an
# uninitialised value, any leak, and any heap allocation at all: the program
# answers every command line from its stack and static data.
# Usage: memcheck.sh PROGRAM normal|closed|full
# (how the program's standard output and error are set up: ctest runs the
# three as tests of their own, side by side)
set -uo pipefail
program="$1"
streams="${2:-}"
case "$streams" in
  normal | closed | full) ;;
  *) echo "usage: memcheck.sh PROGRAM normal|closed|full" >&2; exit 2 ;;
esac
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/support/report.sh
source "$(dirname "${BASH_SOURCE[0]}")/support/report.sh"
# The debug build links libstdc++.so for its library assertions. From GCC 13
# on, that library sets aside a pool for exceptions with one allocation at
# load time, before the program runs; the program throws nothing, so the
# pool is sized to nothing here and every allocation left is the program's.
export GLIBCXX_TUNABLES=glibcxx.eh_pool.obj_count=0

# check ARGUMENT...: one run of the argument vector after the path.
check() {
  local log="$work/memcheck.log"
  local status
  # valgrind reports on descriptor 9, so that the program's own 1 and 2 can
  # be closed or full.
  local memcheck=(valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=all
    --log-fd=9 "$program" "$@")
  case "$streams" in
    normal) "${memcheck[@]}" 9>"$log" >/dev/null 2>&1 ;;
    closed) "${memcheck[@]}" 9>"$log" >&- 2>&- ;;
    full) "${memcheck[@]}" 9>"$log" >/dev/full 2>/dev/full ;;
  esac
  status=$?
  if [ "$status" -eq 99 ] || ! grep -q "total heap usage: 0 allocs, 0 frees, 0 bytes" "$log" ||
    ! grep -q "ERROR SUMMARY: 0 errors" "$log"; then
    local shown="$*"
    fail "memcheck: errors with streams $streams, arguments: ${shown:0:120}"
    cut -c1-200 "$log"
  else
    pass
  fi
}

# shellcheck source=tests/support/outcomes.sh
source "$(dirname "${BASH_SOURCE[0]}")/support/outcomes.sh"
load_outcomes "$(dirname "${BASH_SOURCE[0]}")/expected" || exit 1
outcomes_of memcheck || exit 1
# Beside the table's outcomes, the sizes and bytes that the table does not
# hold: the longest argument the kernel takes (131071 bytes) as a token and
# as a value, twenty thousand options with and without a surplus word after
# them, and a value of bytes that the quoting of a report has to escape.
long_token="$(head -c 131071 /dev/zero | tr '\0' 'x')"
long_value="${long_token:0:131068}"
many_tokens=()
for _ in $(seq 1 20000); do many_tokens+=("-h=1"); done

for name in "${chosen[@]}"; do
  outcome_arguments "$name"
  check "${args[@]}"
done
check p2f --help=$'\xff\xc3\xed\xa0\x80\xf4\x90\x80\x80\x7f\u00ad\U000e0001"\\\n'
check "$long_token"
check p2f "-h=$long_value"
check p2f "${many_tokens[@]}"
check p2f "${many_tokens[@]}" surplus

finish
