#!/usr/bin/env bash
# Drives the bash completion function as bash does, through COMP_WORDS and
# COMP_CWORD, and checks the candidates it offers.
set -u
source "$1"
source "$(dirname "${BASH_SOURCE[0]}")/support/report.sh"

expect() {
  # $1: the expected candidates, space-separated; the rest: the words typed,
  # the last one being completed.
  local expected="$1"
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _p2f_cli
  local got="${COMPREPLY[*]:-}"
  [[ "$got" == "$expected" ]]
  expect_status $? "completion: for '${COMP_WORDS[*]}' expected '$expected', got '$got'"
}

expect "p2f" p2f-cli ""
expect "p2f" p2f-cli p
expect "" p2f-cli x
expect "--help -h --version" p2f-cli -
expect "--help" p2f-cli --h
expect "--version" p2f-cli --v
expect "--help -h" p2f-cli p2f ""
expect "--help -h" p2f-cli p2f -
expect "--help" p2f-cli p2f --
expect "-h" p2f-cli p2f -h
expect "--help -h" p2f-cli p2f --help=0 ""
expect "" p2f-cli -- ""
expect "" p2f-cli p2f -- ""

complete -p p2f-cli >/dev/null 2>&1
expect_status $? "completion: no completion registered for p2f-cli"
finish
