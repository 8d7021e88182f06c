#!/usr/bin/env bash
# Builds the libFuzzer targets, replays the committed seed corpus through
# each, then fuzzes each for a bounded time, side by side where the machine
# has a core for each. A crash or a failed check fails the script, with the
# end of that fuzzer's log, and leaves the input as crash-* here.
# Usage: tools/fuzz.sh [SECONDS_PER_TARGET] [extra libFuzzer flags...]
# SECONDS_PER_TARGET defaults to P2F_FUZZ_SECONDS in the environment, or 60.
# A longer campaign: tools/fuzz.sh 3600, or tools/fuzz.sh 0 -runs=20000000.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-${P2F_FUZZ_SECONDS:-60}}"
shift || true
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
work="$root/build/fuzz/corpus-work"
targets=(entry quoted_text bash_words)
for target in "${targets[@]}"; do
  echo "== $target: replaying the seed corpus"
  "build/fuzz/fuzz/${target}_fuzzer" -runs=0 "fuzz/corpus/$target"
  mkdir -p "$work/$target"
done
# Each fuzzer is one process on one core: xargs runs them side by side, as
# many at once as the machine has cores (or as the step of ./run-tests is
# given, P2F_STEP_PROCESSORS), each for its whole time, and each
# shows its end (the end of its log where it failed) when it is done.
export seconds
# shellcheck disable=SC2016 # the script xargs runs expands its own arguments
printf '%s\n' "${targets[@]}" | xargs -P "${P2F_STEP_PROCESSORS:-$(nproc)}" -I '{}' bash -c '
  target=$1
  shift
  limit=()
  if [ "$seconds" -gt 0 ]; then limit=(-max_total_time="$seconds"); fi
  log="build/fuzz/corpus-work/$target.log"
  echo "== $target: fuzzing for ${seconds}s"
  if ! "build/fuzz/fuzz/${target}_fuzzer" "${limit[@]}" -dict="build/fuzz/fuzz/$target.dict" -print_final_stats=1 \
    "$@" "build/fuzz/corpus-work/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz: $target failed" >&2
    exit 1
  fi
  echo "== $target:"
  grep -E "DONE|stat::number_of_executed_units" "$log"' _ '{}' "$@"
