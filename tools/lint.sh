#!/usr/bin/env bash
# Fails on a formatting difference (clang-format) or a clang-tidy warning in
# the project's own code. The compile commands come from configuring the
# presets; nothing needs to be built first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

mapfile -t sources < <(git ls-files '*.cpp' '*.hpp' '*.c' '*.inc' | grep -v '^cli/printable_ranges.inc$')
echo "== clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

for preset in release bench fuzz; do
  cmake --preset "$preset" >/dev/null
done
tidy() {
  # $1: the build tree whose compile commands to use; the rest: the files.
  local build="$1"
  shift
  printf '%s\n' "$@" | xargs -P "$(nproc)" -n 1 clang-tidy -p "$build" --quiet 2>&1 |
    grep -v -E '^[0-9]+ warnings? generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' || true
}
echo "== clang-tidy"
mapfile -t program < <(git ls-files 'app/*.cpp' 'cli/*.cpp' 'tests/*.cpp' 'tests/support/*.cpp')
report="$(tidy build/release "${program[@]}"; tidy build/bench bench/parse_benchmark.cpp;
  tidy build/fuzz fuzz/entry_fuzzer.cpp fuzz/quoted_text_fuzzer.cpp)"
if [ -n "$report" ]; then
  echo "$report"
  exit 1
fi
echo "clang-tidy: no warnings"
