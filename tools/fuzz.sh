#!/usr/bin/env bash
# Builds the libFuzzer targets, replays the committed seed corpus through
# each, then fuzzes each for a bounded time. A crash or a failed check stops
# the script with a non-zero status and leaves the input as crash-* here.
# Usage: tools/fuzz.sh [SECONDS_PER_TARGET] [extra libFuzzer flags...]
# A longer campaign: tools/fuzz.sh 3600, or tools/fuzz.sh 0 -runs=20000000.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
work="$root/build/fuzz/corpus-work"
for target in entry quoted_text; do
  binary="build/fuzz/fuzz/${target}_fuzzer"
  echo "== $target: replaying the seed corpus"
  "$binary" -runs=0 "fuzz/corpus/$target"
  echo "== $target: fuzzing for ${seconds}s"
  mkdir -p "$work/$target"
  limit=()
  if [ "$seconds" -gt 0 ]; then limit=(-max_total_time="$seconds"); fi
  log="$work/$target.log"
  if ! "$binary" "${limit[@]}" -dict="fuzz/$target.dict" -print_final_stats=1 "$@" \
    "$work/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz: $target failed" >&2
    exit 1
  fi
  grep -E "DONE|stat::number_of_executed_units" "$log"
done
