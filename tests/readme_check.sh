#!/usr/bin/env bash
# Checks the README's short session: each command in its console block
# must print what the README shows, byte for byte, standard error and exit
# status included.
# Usage: readme_check.sh README PROGRAM
set -u
readme="$1"
program="$2"
# shellcheck source=tools/report.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tools/report.sh"
# shellcheck source=tests/support/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/support/session.sh"
# shellcheck disable=SC2016 # the fences' backquotes, not a command
session="$(sed -n '/^```console$/,/^```$/p' "$readme" | sed '1d;$d')"
expect "readme: $readme has no console session" [ -n "$session" ]
check_session readme "$program" "$session"
finish
