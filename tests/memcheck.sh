#!/usr/bin/env bash
# Runs the program under valgrind's memcheck for the end-to-end command lines
# and stream states, and fails on any invalid read or write, any use of an
# uninitialised value, any leak, and any heap allocation at all: the program
# answers every command line from its stack and static data.
# Usage: memcheck.sh PROGRAM normal|closed|full
# (how the program's standard output and error are set up: ctest runs the
# three as tests of their own, side by side)
#        memcheck.sh ENGINE engine
# (the completion engine on requests of each shell, bad ones among them:
# it takes the heap for the line, and must give back all it took)
set -uo pipefail
program="$1"
streams="${2:-}"
case "$streams" in
  normal | closed | full | engine) ;;
  *) echo "usage: memcheck.sh PROGRAM normal|closed|full, or memcheck.sh ENGINE engine" >&2; exit 2 ;;
esac
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck source=tools/report.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tools/report.sh"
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

# ask INPUT: one run of the engine with INPUT (printf's format) on its
# standard input, or with none at all for "-".
ask() {
  local log="$work/memcheck.log" status
  local memcheck=(valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=all
    --log-fd=9 "$program")
  if [ "$1" = - ]; then
    "${memcheck[@]}" 9>"$log" <&- >/dev/null
  else
    # shellcheck disable=SC2059 # the request is the format
    printf "$1" | "${memcheck[@]}" 9>"$log" >/dev/null
  fi
  status=$?
  if [ "$status" -eq 99 ] || ! grep -q "All heap blocks were freed" "$log" ||
    ! grep -q "ERROR SUMMARY: 0 errors" "$log"; then
    fail "memcheck: errors in the engine, request: ${1:0:120}"
    cut -c1-200 "$log"
  else
    pass
  fi
}
if [ "$streams" = engine ]; then
  breaks=' \t\n"\047@><=;|&(:'
  ask "bash\\0$breaks\\0tr\\0p2f-cli p2f -h=tr\\0"
  ask "bash\\0$breaks\\0\\0X=1 p2f-cli x \$(: -h \"\$(y)\") \$'\\\\x41' \\0"
  ask "bash\\0$breaks\\0\\0p2f-cli a; b\\0"
  ask "zsh\\0p2f\\0--\\0"
  ask "fish\\0\\0"
  ask "fish\\0p2f"
  ask "tcsh\\0p\\0"
  ask -
  ask "zsh\\0$(head -c 200000 /dev/zero | tr '\0' 'x')\\0-h=\\0"
  finish
  exit
fi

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
