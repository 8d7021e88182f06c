#!/usr/bin/env bash
# Runs the program under valgrind's memcheck for the end-to-end command lines
# and stream states, and fails on any invalid read or write, any use of an
# uninitialised value, any leak, and any heap allocation at all: the program
# answers every command line from its stack and static data.
# Usage: memcheck.sh PROGRAM
set -uo pipefail
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/support/report.sh
source "$(dirname "${BASH_SOURCE[0]}")/support/report.sh"
# The debug build links libstdc++.so for its library assertions. From GCC 13
# on, that library sets aside a pool for exceptions with one allocation at
# load time, before the program runs; the program throws nothing, so the
# pool is sized to nothing here and every allocation left is the program's.
export GLIBCXX_TUNABLES=glibcxx.eh_pool.obj_count=0

# check CASE STREAMS ARGUMENT...: one run, CASE its number (its log is
# $work/CASE.log); STREAMS how the streams are set up; then the argument
# vector after the path.
check() {
  local log="$work/$1.log" streams="$2"
  shift 2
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

# The runs, as many at once as this process may use processors: each in a
# subshell of its own, whose lines and counts are shown in the runs' order.
cases=0
side_by_side="$(nproc)"
run() {
  # (The counts are still 0 here: every run counts its own.)
  (
    check "$cases" "$@" >"$work/$cases.out" 2>&1
    echo "$passes $failures" >"$work/$cases.counts"
  ) &
  cases=$((cases + 1))
  [ "$(jobs -rp | wc -l)" -lt "$side_by_side" ] || wait -n
}
for streams in normal closed full; do
  for name in "${chosen[@]}"; do
    outcome_arguments "$name"
    run "$streams" "${args[@]}"
  done
  run "$streams" p2f --help=$'\xff\xc3\xed\xa0\x80\xf4\x90\x80\x80\x7f\u00ad\U000e0001"\\\n'
  run "$streams" "$long_token"
  run "$streams" p2f "-h=$long_value"
  run "$streams" p2f "${many_tokens[@]}"
  run "$streams" p2f "${many_tokens[@]}" surplus
done
wait
for ((n = 0; n < cases; n++)); do
  cat "$work/$n.out"
  read -r case_passes case_failures <"$work/$n.counts" || { fail "memcheck: run $n stopped before its end"; continue; }
  passes=$((passes + case_passes))
  failures=$((failures + case_failures))
done

finish
