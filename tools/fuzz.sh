#!/usr/bin/env bash
# Builds the libFuzzer targets, replays the committed seed corpus through
# each, then fuzzes each for a bounded time, side by side where the machine
# has a core for each. A crash or a failed check fails the script, with the
# end of that fuzzer's log, and leaves the input as crash-* here.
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
targets=(entry quoted_text)
limit=()
if [ "$seconds" -gt 0 ]; then limit=(-max_total_time="$seconds"); fi
for target in "${targets[@]}"; do
  echo "== $target: replaying the seed corpus"
  "build/fuzz/fuzz/${target}_fuzzer" -runs=0 "fuzz/corpus/$target"
  mkdir -p "$work/$target"
done
# Each fuzzer is one process on one core: with a core for each, they fuzz
# side by side, each for its whole time.
fuzz() {
  "build/fuzz/fuzz/$1_fuzzer" "${limit[@]}" -dict="fuzz/$1.dict" -print_final_stats=1 "${@:2}" \
    "$work/$1" "fuzz/corpus/$1" >"$work/$1.log" 2>&1
}
for target in "${targets[@]}"; do
  echo "== $target: fuzzing for ${seconds}s"
  (
    status=0
    fuzz "$target" "$@" || status=$?
    echo "$status" >"$work/$target.status"
  ) &
  [ "$(nproc)" -ge "${#targets[@]}" ] || wait
done
wait
failed=0
for target in "${targets[@]}"; do
  if [ "$(cat "$work/$target.status")" != 0 ]; then
    tail -n 60 "$work/$target.log" >&2
    echo "fuzz: $target failed" >&2
    failed=1
  else
    echo "== $target:"
    grep -E "DONE|stat::number_of_executed_units" "$work/$target.log"
  fi
done
exit "$failed"
