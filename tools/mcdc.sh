#!/usr/bin/env bash
# Modified condition/decision coverage of the program's own code (app/ and
# cli/): each condition of each decision shown by the suite to change the
# decision's outcome on its own. Builds the mcdc preset (clang 18 or later,
# -fcoverage-mcdc), runs every test of it with one profile per process,
# merges them with llvm-profdata, prints llvm-cov's MC/DC summary, and fails
# on a condition that no pair of runs shows to matter unless its line holds
# a mark: an assert, or a GCOVR_EXCL_BR_LINE comment with its reason (the
# same marks as tools/coverage.sh, which checks their form).
#
# It fails, too, where a file of app/ or cli/ whose code holds a && or a ||
# shows no decision at all (a build or a merge that measured nothing), and on
# a test that fails for a reason of its own. LLVM's profile run-time says on
# standard error when it cannot write a profile (no setting sends that
# elsewhere), which the runs with failing writes or a file-size limit read
# as part of the answer: a failed test whose output holds that message
# ("LLVM Profile Error") is left to the other presets, which judge the same
# test without the run-time; every other failure stands.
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
ctest --preset mcdc --output-junit "$root/$build/ctest.xml" >"$build/ctest.log" 2>&1 || true
# The tests' verdicts: each failure with what it printed, unless the
# profile run-time's message is in it.
python3 - "$build/ctest.xml" <<'VERDICTS'
import sys
import xml.etree.ElementTree as ET

cases = list(ET.parse(sys.argv[1]).getroot().iter("testcase"))
failed = {c.get("name"): c.findtext("system-out") or "" for c in cases
          if c.get("status") not in ("run", "disabled")}
spoiled = sorted(name for name, out in failed.items() if "LLVM Profile Error" in out)
print(f"== mcdc: the suite ran ({len(cases)} tests): {len(cases) - len(failed)} passed, "
      f"{len(spoiled)} failed where the profile run-time wrote its message "
      f"({', '.join(spoiled) or 'none'})")
for name, out in failed.items():
    if name not in spoiled:
        print(f"mcdc: {name} failed:\n{out}", file=sys.stderr)
sys.exit(0 if cases and len(spoiled) == len(failed) else 1)
VERDICTS

profiles=("$build"/profiles/*.profraw)
llvm-profdata merge -sparse -failure-mode=all -o "$build/merged.profdata" "${profiles[@]}" 2>"$build/merge.log" ||
  { cat "$build/merge.log" >&2; exit 1; }
# Profiles cut short (a write made to fail, a file-size limit) are
# skipped by the merge with a warning each.
echo "== mcdc: ${#profiles[@]} profiles merged, $(grep -c 'warning' "$build/merge.log" || true) of them unreadable"

# Every object that holds the program's code: the program and the test
# programs, which compile the same sources into their runs in process.
objects=("$build/p2f-cli")
for test in "$build"/tests/*_test; do objects+=(-object "$test"); done
sources=("$root"/app/*.cpp "$root"/cli/*.cpp)

echo "== mcdc: MC/DC of app/ and cli/"
llvm-cov report -show-mcdc-summary -instr-profile="$build/merged.profdata" "${objects[@]}" "${sources[@]}" |
  tee "$build/report.txt"
# The decisions' conditions that the report read for each file (its
# "MC/DC Conditions" column, the third from the end), against the files
# whose code has a && or a || outside comments.
blind=()
for source in "${sources[@]}"; do
  name="${source#"$root"/}"
  conditions="$(awk -v file="$name" '
    $1 == file || substr($1, length($1) - length(file)) == "/" file { print $(NF - 2); exit }
  ' "$build/report.txt")"
  logical="$(sed 's|//.*||' "$source" | grep -cE '&&|\|\|' || true)"
  echo "  $name: $logical lines with && or ||, ${conditions:-no} MC/DC conditions"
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
echo "mcdc: every condition of app/ and cli/ shown to decide on its own, or marked ($(wc -w <<<"$missing") marked)"
