# shellcheck shell=bash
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

# squeeze VARIABLE...: trims each VARIABLE and squeezes its blanks to single
# spaces: a table's cells, padded for the eye.
squeeze() {
  local name words
  for name; do
    read -ra words <<<"${!name}"
    printf -v "$name" %s "${words[*]}"
  done
}

# expect MESSAGE COMMAND...: passes when COMMAND succeeds, else fails with
# MESSAGE.
expect() {
  local message="$1"
  shift
  if "$@"; then pass; else fail "$message"; fi
}

finish() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}

# require_tools CHECK TOOL...: stops CHECK, failed, when a tool it needs is
# missing; a missing tool never lets a check pass.
require_tools() {
  local check="$1" tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || {
      echo "$check: $tool is missing (tools/setup.sh test installs it)"
      exit 1
    }
  done
}
