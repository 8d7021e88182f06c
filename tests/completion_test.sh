#!/usr/bin/env bash
# Drives the bash completion function as bash does, through COMP_LINE and
# COMP_POINT (and COMP_WORDBREAKS), and checks the candidates it offers.
set -u
source "$1"
source "$(dirname "${BASH_SOURCE[0]}")/support/report.sh"

# expect EXPECTED LINE: the candidates, space-separated, for the line typed
# up to the cursor at its end.
expect() {
  local expected="$1"
  COMP_LINE="$2"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _p2f_cli
  local got="${COMPREPLY[*]:-}"
  [[ "$got" == "$expected" ]]
  expect_status $? "completion: for '$COMP_LINE' expected '$expected', got '$got'"
}

words="1 t T TRUE true True 0 f F FALSE false False"
COMP_WORDBREAKS=$' \t\n"\'><=;|&(:'
expect "p2f" "p2f-cli "
expect "p2f" "p2f-cli p"
expect "" "p2f-cli x"
expect "--help -h --version" "p2f-cli -"
expect "--help" "p2f-cli --h"
expect "--version" "p2f-cli --v"
# Once p2f is selected, the requests; nothing else can follow without
# failing the line.
expect "--help -h --version" "p2f-cli p2f "
expect "--help -h --version" "p2f-cli p2f -"
expect "--help --version" "p2f-cli p2f --"
expect "-h" "p2f-cli p2f -h"
expect "--help -h --version" "p2f-cli p2f --help=0 "
# The boolean words, after either form of the option and with a start.
expect "$words" "p2f-cli p2f --help="
expect "$words" "p2f-cli p2f -h="
expect "$words" "p2f-cli p2f ---help="
expect "$words" "p2f-cli p2f --h="
expect "T TRUE True" "p2f-cli p2f --help=T"
expect "" "p2f-cli --help="
# After a word that fails the line only a help request is read, offered
# where nothing else is.
expect "--help -h" "p2f-cli x -"
expect "--help -h" "p2f-cli x "
expect "--help -h" "p2f-cli --bogus "
expect "--help -h" "p2f-cli p2f --help=yes "
# After "--" a word that begins with "-" is a plain word, and no help
# request is read after it.
expect "" "p2f-cli -- -x "
expect "" "p2f-cli -- -x -"
# After "--", the subcommand while the first word there can still select it.
expect "p2f" "p2f-cli -- "
expect "p2f" "p2f-cli -- -- p"
expect "" "p2f-cli -- p2f "
expect "" "p2f-cli -- x "
expect "" "p2f-cli p2f -- "
expect "" "p2f-cli x -- "
# Where "=" breaks no words, the candidates carry the option before it.
COMP_WORDBREAKS=$' \t\n'
expect "--help=F --help=FALSE --help=False" "p2f-cli p2f --help=F"

complete -p p2f-cli >/dev/null 2>&1
expect_status $? "completion: no completion registered for p2f-cli"
finish
