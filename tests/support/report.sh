# Sourced by the shell checks: counts checks and ends with the closing line
# "N passed, N failed" and a status to match.
passes=0
failures=0

pass() { passes=$((passes + 1)); }

# fail MESSAGE...: counts a failed check and says what failed.
fail() {
  failures=$((failures + 1))
  echo "$*"
}

# expect_status STATUS MESSAGE...: passes when STATUS is 0, else fails with MESSAGE.
expect_status() {
  local status="$1"
  shift
  if [ "$status" -eq 0 ]; then pass; else fail "$@"; fi
}

finish() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}
