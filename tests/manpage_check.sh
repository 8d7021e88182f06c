#!/usr/bin/env bash
# Checks the manual page: groff and mandoc must report no warning, and every
# example session in it must be what the program prints.
# Usage: manpage_check.sh MANPAGE PROGRAM
set -u
page="$1"
program="$2"
# shellcheck source=tools/report.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tools/report.sh"

require_tools manpage groff mandoc
warnings="$(groff -man -ww -z "$page" 2>&1)"
expect "manpage: groff warns: $warnings" [ -z "$warnings" ]
warnings="$(mandoc -T lint "$page" 2>&1)"
expect "manpage: mandoc warns: $warnings" [ -z "$warnings" ]

# The examples: the lines between .nf and .fi under EXAMPLES, with roff's
# \- turned back into hyphens.
# shellcheck source=tests/support/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/support/session.sh"
check_session manpage "$program" \
  "$(sed -n '/^\.SH EXAMPLES/,/^\.fi/p' "$page" | sed '1,2d;$d' | sed 's/\\-/-/g')"

finish
