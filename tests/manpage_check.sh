#!/usr/bin/env bash
# Checks the manual page: groff and mandoc must report no warning, and every
# example session in it must be what the program prints.
# Usage: manpage_check.sh MANPAGE PROGRAM
set -u
page="$1"
program="$2"
# shellcheck source=tests/support/report.sh
source "$(dirname "${BASH_SOURCE[0]}")/support/report.sh"

require_tools manpage groff mandoc
warnings="$(groff -man -ww -z "$page" 2>&1)"
expect "manpage: groff warns: $warnings" [ -z "$warnings" ]
warnings="$(mandoc -T lint "$page" 2>&1)"
expect "manpage: mandoc warns: $warnings" [ -z "$warnings" ]

# The examples: the lines between .nf and .fi under EXAMPLES, with roff's
# \- turned back into hyphens. A line starting "$ " is a command, run with
# the program named p2f-cli; the lines up to the next command are what it
# prints, standard error included, and "; echo $?" adds the exit status.
examples="$(sed -n '/^\.SH EXAMPLES/,/^\.fi/p' "$page" | sed '1,2d;$d' | sed 's/\\-/-/g')"
workdir="$(mktemp -d)"
trap 'rm -rf "$workdir"' EXIT
ln -s "$(cd "$(dirname "$program")" && pwd)/$(basename "$program")" "$workdir/p2f-cli"
command_line=""
expected=""
check_example() {
  [ -n "$command_line" ] || return 0
  local got
  got="$(cd "$workdir" && PATH="$workdir:$PATH" bash -c "$command_line" 2>&1)"
  [ "$got" == "$expected" ]
  expect_status $? "manpage: example '$command_line' prints:
$got
but the page shows:
$expected"
}
while IFS= read -r line; do
  if [[ "$line" == '$ '* ]]; then
    check_example
    command_line="${line#\$ }"
    expected=""
  else
    expected+="${expected:+$'\n'}$line"
  fi
done <<< "$examples"
check_example

finish
