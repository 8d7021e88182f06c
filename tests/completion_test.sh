#!/usr/bin/env bash
# Drives the bash completion function as bash does, through COMP_WORDS and
# COMP_CWORD, and checks the candidates it offers.
set -u
source "$1"
failures=0
passes=0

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
  if [[ "$got" == "$expected" ]]; then
    passes=$((passes + 1))
  else
    failures=$((failures + 1))
    echo "completion: for '${COMP_WORDS[*]}' expected '$expected', got '$got'"
  fi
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

if complete -p p2f-cli >/dev/null 2>&1; then
  passes=$((passes + 1))
else
  failures=$((failures + 1))
  echo "completion: no completion registered for p2f-cli"
fi
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
