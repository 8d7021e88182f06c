#!/usr/bin/env bash
# Modified condition/decision coverage of the program's own code (app/,
# cli/, and the completion engine's completion/): each condition of each decision shown by the suite to change the
# decision's outcome on its own. Builds the mcdc preset (clang 18 or later,
# -fcoverage-mcdc), runs every test of it with one profile per process,
# merges them with llvm-profdata, prints llvm-cov's MC/DC summary, and fails
# on a condition that no pair of runs shows to matter unless its line holds
# a mark: an assert, or a GCOVR_EXCL_BR_LINE comment with its reason (the
# same marks as tools/coverage.sh, which checks their form).
#
# It fails, too, where a file of those folders whose code holds a && or a ||
# shows no decision at all (a build or a merge that measured nothing), and on
# a test that fails for a reason of its own. LLVM's profile run-time says on
# standard error when it cannot write a profile (no setting sends that
# elsewhere), which the runs with failing writes or a file-size limit read
# as part of the answer: a test that fails here runs again in a build
# without the run-time, and its verdict there stands.
#
# Usage: tools/mcdc.sh    (clang, llvm-cov and llvm-profdata of LLVM 18 or
#                          later: Debian 13 and unstable)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build=build/mcdc
for tool in clang++ llvm-cov llvm-profdata; do
  command -v "$tool" >/dev/null ||
    { echo "mcdc: $tool is missing (tools/setup.sh test installs it)" >&2; exit 1; }
done

major="$(clang++ -dumpversion | cut -d. -f1)"
[ "$major" -ge 18 ] ||
  { echo "mcdc: clang $major has no MC/DC (-fcoverage-mcdc came with clang 18: Debian 13 on)" >&2; exit 1; }

cmake --preset mcdc >/dev/null
cmake --build --preset mcdc
rm -rf "$build/profiles"
ctest --preset mcdc >"$build/ctest.log" 2>&1 || true
total="$(grep -c 'Test *#' "$build/ctest.log" || true)"
[ "$total" -gt 0 ] || { cat "$build/ctest.log" >&2; echo "mcdc: no test ran" >&2; exit 1; }
# The tests' verdicts: a test that failed here runs again in a build of its
# own, configured alike but without the profile run-time, whose message on
# a profile it cannot write (a write made to fail, a file-size limit) the
# fault table reads as part of the answer. A test that fails there too
# fails this step.
mapfile -t failed < <(sed -n 's/^[0-9]*://p' "$build/Testing/Temporary/LastTestsFailed.log" 2>/dev/null)
echo "== mcdc: the suite ran ($total tests, ${#failed[@]} failed with the profile run-time${failed[*]:+: ${failed[*]}})"
if [ ${#failed[@]} -gt 0 ]; then
  plain=build/mcdc-verdicts
  cmake --preset mcdc -B "$plain" -DCMAKE_CXX_FLAGS= -DCMAKE_EXE_LINKER_FLAGS= -DP2F_MCDC=OFF >/dev/null
  cmake --build "$plain" >"$plain.log" 2>&1 || { cat "$plain.log" >&2; exit 1; }
  pattern="^($(IFS='|'; echo "${failed[*]}"))\$"
  if ! LLVM_PROFILE_FILE=/dev/null ctest --test-dir "$plain" -R "$pattern" --output-on-failure \
    >"$plain/ctest.log" 2>&1; then
    cat "$plain/ctest.log" >&2
    echo "mcdc: these tests fail without the profile run-time too (above)" >&2
    exit 1
  fi
  echo "== mcdc: without the profile run-time, they pass ($(grep -c 'Test *#' "$plain/ctest.log") tests)"
fi

profiles=("$build"/profiles/*.profraw)
llvm-profdata merge -sparse -failure-mode=all -o "$build/merged.profdata" "${profiles[@]}" 2>"$build/merge.log" ||
  { cat "$build/merge.log" >&2; exit 1; }
# Profiles cut short (a write made to fail, a file-size limit) are
# skipped by the merge with a warning each.
echo "== mcdc: ${#profiles[@]} profiles merged, $(grep -c 'warning' "$build/merge.log" || true) of them unreadable"

# Every object that holds the program's code: the program and the test
# programs, which compile the same sources into their runs in process.
objects=("$build/p2f-cli" -object "$build/p2f-cli-complete")
for test in "$build"/tests/*_test; do objects+=(-object "$test"); done
sources=("$root"/app/*.cpp "$root"/cli/*.cpp "$root"/completion/*.cpp)

echo "== mcdc: MC/DC of app/, cli/ and completion/"
llvm-cov report -show-mcdc-summary -instr-profile="$build/merged.profdata" "${objects[@]}" "${sources[@]}" |
  tee "$build/report.txt"
# The decisions' conditions that the report read for each file (its
# "MC/DC Conditions" column, the third from the end), against the files
# whose code has a && or a || outside comments and assertions (whose
# conditions are constants to the compiler, and measured by none).
blind=()
for source in "${sources[@]}"; do
  name="${source#"$root"/}"
  conditions="$(awk -v file="$name" '
    $1 == file || substr($1, length($1) - length(file)) == "/" file { print $(NF - 2); exit }
  ' "$build/report.txt")"
  logical="$(sed 's|//.*||' "$source" | grep -E '&&|\|\|' | grep -cvE '\bassert\(' || true)"
  echo "  $name: $logical lines with && or || (outside assertions), ${conditions:-no} MC/DC conditions"
  if [ "$logical" -gt 0 ] && [ "${conditions:-0}" -eq 0 ]; then
    blind+=("$name")
  fi
done
if [ ${#blind[@]} -gt 0 ]; then
  echo "mcdc: files with decisions that the report shows none of: ${blind[*]}" >&2
  exit 1
fi

# The conditions that no pair of test vectors shows to matter, as FILE:LINE.
llvm-cov show -show-mcdc -instr-profile="$build/merged.profdata" "${objects[@]}" "${sources[@]}" \
  >"$build/show.txt"
missing="$(awk '
  /^\/.*:$/ { file = substr($0, 1, length($0) - 1) }
  match($0, /Condition C[0-9]+ --> \([0-9]+:/) {
    split(substr($0, RSTART, RLENGTH), part, /[ (:]+/)
    at[part[2]] = part[4]
  }
  match($0, /C[0-9]+-Pair: not covered/) {
    name = substr($0, RSTART, RLENGTH); sub(/-Pair.*/, "", name)
    print file ":" at[name]
  }' "$build/show.txt" | sort -u)"
unmarked=()
for place in $missing; do
  file="${place%:*}" line="${place##*:}"
  text="$(sed -n "${line}p" "$file")"
  if grep -qE '\bassert\(|GCOVR_EXCL_BR_LINE (impossible|fault): ' <<<"$text"; then
    echo "  marked: ${file#"$root"/}:$line:$text"
  else
    unmarked+=("${file#"$root"/}:$line: $text")
  fi
done
if [ ${#unmarked[@]} -gt 0 ]; then
  echo "mcdc: conditions that no test shows to decide on their own, and no mark explains:" >&2
  printf '  %s\n' "${unmarked[@]}" >&2
  exit 1
fi
echo "mcdc: every condition of app/, cli/ and completion/ shown to decide on its own, or marked ($(wc -w <<<"$missing") marked)"
