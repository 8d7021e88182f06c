#!/usr/bin/env bash
# Which lines and branches of the program's own code (app/, cli/, and the
# completion engine's completion/) the whole suite runs, and a failure when
# any of them is neither run nor marked. Builds the coverage preset (g++
# --coverage, glibc, linked dynamically), runs every test of it, merges the profiles and reports with
# gcovr.
#
# Profiles: every process writes its own (-fprofile-dir=.../profiles/%p),
# which are merged once the suite has run, so that a process whose calls
# are made to fail (the system-call fault table) cannot spoil what the
# others wrote. gcov's messages go to build/coverage/gcov-errors.log
# (GCOV_ERROR_FILE in the test preset), not onto the program's standard
# error, which the tests read.
#
# What no profile can show: a process that a signal ends writes none. Those
# are the runs into a pipe whose reader has gone (SIGPIPE: the fault table's
# reader-gone rows and the program test's broken-pipe cases) and those past
# a file-size limit before the program ignores the signal (none: it ignores
# or blocks SIGXFSZ first). What they run is covered by runs that end
# normally: the write that fails with EPIPE, the restored action and the
# raise by the fault table's rows where SIGPIPE was ignored or blocked and
# the kernel refuses the signal calls for good (the program then ends with
# its status), and the waiting by the stall tests, whose reader drains.
#
# Marks: a line may be left out only by a mark on the line itself, with its
# reason, in one of two forms:
#   // GCOVR_EXCL_BR_LINE impossible: WHY (a case no input can make)
#   // GCOVR_EXCL_BR_LINE fault: FAULT, reached by COMMAND
# (GCOVR_EXCL_LINE for a whole line), and an assert: its failure branch,
# and the whole line of an assert(false) after cases that cover every value.
# A mark without a reason in one of these forms fails the run.
#
# Usage: tools/coverage.sh [PART]
# PART splits the run in three, for run-tests, which runs the timed checks
# alone and everything else beside other steps: "untimed" builds and runs
# every test but the timed ones; "timed" runs those; "report" merges what
# both left and reports. Without PART, all three.
set -euo pipefail
part="${1:-all}"
case "$part" in
  untimed | timed | report | all) ;;
  *) echo "coverage: PART is untimed, timed, report or all, not '$part'" >&2; exit 2 ;;
esac
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build=build/coverage
for tool in gcovr gcov-tool; do
  command -v "$tool" >/dev/null ||
    { echo "coverage: $tool is missing (tools/setup.sh test installs it)" >&2; exit 1; }
done

unreasoned="$(grep -rnE 'GCOVR_EXCL' app cli completion |
  grep -vE 'GCOVR_EXCL_(BR_)?LINE (impossible: .{10,}|fault: .{10,}, reached by .{10,})$' || true)"
if [ -n "$unreasoned" ]; then
  echo "coverage: marks without a reason in the checked form:" >&2
  echo "$unreasoned" >&2
  exit 1
fi

# A process whose writes the fault table makes fail, or cuts at a file-size
# limit, leaves profile files shorter than a header and its summary (32
# bytes): what it ran is lost, and the run says how many such there were.
# Every other profile is merged into one, as the tests leave them; the
# counts so far are kept in $build/merged.counts.
merged="$build/merged"
merge_profiles() {
  local processes=0 unwritten=0 profile
  [ ! -f "$merged.counts" ] || read -r processes unwritten <"$merged.counts"
  for profile in "$build"/profiles/*; do
    [ -d "$profile" ] || continue
    processes=$((processes + 1))
    if [ -n "$(find "$profile" -name '*.gcda' -size -32c)" ]; then
      unwritten=$((unwritten + 1))
    elif [ -d "$merged" ]; then
      gcov-tool merge -o "$merged.next" "$merged" "$profile" >/dev/null
      rm -rf "$merged"
      mv "$merged.next" "$merged"
    else
      cp -r "$profile" "$merged"
    fi
    rm -rf "$profile"
  done
  echo "$processes $unwritten" >"$merged.counts"
  echo "== coverage: the profiles of $processes processes merged, but for $unwritten whose writes were made to fail or cut"
}

if [ "$part" = untimed ] || [ "$part" = all ]; then
  cmake --preset coverage >/dev/null
  cmake --build --preset coverage
  rm -rf "$build/profiles" "$merged" "$merged.counts" "$build/gcov-errors.log"
  find "$build" -name '*.gcda' -delete
fi
case "$part" in
  untimed) ctest --preset coverage -LE timed ;;
  timed) ctest --preset coverage -L timed ;;
  all) ctest --preset coverage ;;
esac
merge_profiles
[ "$part" = report ] || [ "$part" = all ] || exit 0

# Each profile is named after its object's path, with '#' for '/': it goes
# back beside the object's notes, where gcov looks for it.
for profile in "$merged"/*.gcda; do
  name="$(basename "$profile")"
  cp "$profile" "${name//#//}"
done
# gcovr would read the profiles left in the build tree as well.
rm -rf "$build/profiles" "$merged" "$merged.counts"

echo "== coverage: lines and branches of app/, cli/ and completion/"
# The branch table: --txt-metric from gcovr 7 on, --branches before.
if gcovr --help | grep -q -- --txt-metric; then branches=(--txt-metric branch); else branches=(--branches); fi
gcovr --root "$root" --object-directory "$build" --filter "$root/app/" --filter "$root/cli/" --filter "$root/completion/" \
  --exclude-branches-by-pattern '.*\bassert\(' --exclude-lines-by-pattern '\s*assert\(false\b.*' \
  --exclude-unreachable-branches --exclude-directories '.*/CMakeFiles/[0-9.]+/.*' \
  "${branches[@]}" --print-summary --fail-under-line 100 --fail-under-branch 100 ||
  { echo "coverage: a line or branch above is neither run by a test nor marked" >&2; exit 1; }
