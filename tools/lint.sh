#!/usr/bin/env bash
# Fails on a warning about any code the project writes: C and C++
# (clang-format, clang-tidy), shell (shellcheck) and Python (flake8). The
# compile commands come from configuring the presets; nothing needs to be
# built first. A warning is silenced only on its own line, with the reason
# beside it. (zsh -n and fish --no-execute check the completions of those
# shells, in ctest.)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# The shell scripts and the Python, found by their first line: a #! line
# naming sh, bash or python3; for a shell file that is only sourced, a
# "# shellcheck shell=" line.
scripts=() python=()
while IFS= read -r -d '' file; do
  [[ -f "$file" && ! -L "$file" ]] || continue
  IFS= read -r first <"$file" || true
  if [[ "$first" =~ ^(\#!.*[/\ ](ba)?sh$|\#\ shellcheck\ shell=) ]]; then
    scripts+=("$file")
  elif [[ "$first" =~ ^\#!.*python3$ || "$file" == *.py ]]; then
    python+=("$file")
  fi
done < <(git ls-files -z)
echo "== shellcheck: ${#scripts[@]} files"
shellcheck -x "${scripts[@]}"
# One line length for all the project's code: clang-format's.
echo "== flake8: ${#python[@]} files"
flake8 --max-line-length "$(sed -n 's/^ColumnLimit: *//p' .clang-format)" "${python[@]}"

mapfile -t sources < <(git ls-files '*.cpp' '*.hpp' '*.c' '*.inc' | grep -v '^cli/printable_ranges.inc$')
echo "== clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

for preset in release release-tests bench fuzz; do
  cmake --preset "$preset" >/dev/null
done
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
tidy() {
  # $1: the build tree whose compile commands to use; the rest: the files.
  # Each file gets a log of its own, so that parallel runs do not mix lines.
  local build="$1"
  shift
  local file
  # shellcheck disable=SC2016 # the inner script's own arguments, expanded by sh
  for file in "$@"; do
    printf '%s\0' "$file"
  done | xargs -0 -P "$(nproc)" -I '{}' sh -c \
    'clang-tidy -p "$1" --quiet "$2" >"$3/$(echo "$2" | tr / _).log" 2>&1 || echo "$2" >>"$3/failed"' \
    sh "$build" '{}' "$logs"
}
echo "== clang-tidy"
# The program as shipped (musl, libc++'s headers), and the tests as built
# (glibc).
mapfile -t program < <(git ls-files 'app/*.cpp' 'cli/*.cpp')
tidy build/release "${program[@]}"
mapfile -t tests < <(git ls-files 'tests/*.cpp' 'tests/support/*.cpp')
tidy build/release-tests "${tests[@]}"
tidy build/bench bench/parse_benchmark.cpp
tidy build/fuzz fuzz/entry_fuzzer.cpp fuzz/quoted_text_fuzzer.cpp
if [ -s "$logs/failed" ]; then
  while read -r file; do
    cat "$logs/$(echo "$file" | tr / _).log"
  done <"$logs/failed"
  exit 1
fi
echo "clang-tidy: no warnings"
