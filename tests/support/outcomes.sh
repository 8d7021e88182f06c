# shellcheck shell=bash
# Sourced by the shell runners: reads the table of outcomes
# (tests/expected/outcomes.tsv) into
#   outcomes              the names, in the table's order;
#   stream[NAME], status[NAME], answer[NAME], argument_field[NAME],
#   runs[NAME]            the runs that take it besides those that take
#                         every row, as ",faults,stall," (commas around);
# outcomes_of RUN, which sets the array chosen to the names that RUN takes;
# and outcome_arguments NAME, which sets the array args to its arguments.
# Usage: load_outcomes DIRECTORY_OF_THE_EXPECTED_TEXTS

# unescape TEXT: \n as a line feed, \\ as a backslash, {long} as the long
# token; the result in $unescaped. The long token goes in last: bash takes
# time that grows with the square of a text's length to split it at a
# backslash.
unescape() {
  local text="$1" out="" rest
  while [[ "$text" == *\\* ]]; do
    out+="${text%%\\*}"
    rest="${text#*\\}"
    case "$rest" in
      n*) out+=$'\n' ;;
      \\*) out+="\\" ;;
      *) echo "outcomes: an unknown escape in '$1'" >&2; return 1 ;;
    esac
    text="${rest:1}"
  done
  unescaped="$out$text"
  unescaped="${unescaped//\{long\}/$long_token}"
}

load_outcomes() {
  local dir="$1" name taken_by answering code text fields
  # $(...) would drop the final line feeds of the texts.
  root_help="$(cat "$dir/root_help.txt"; echo .)"
  root_help="${root_help%.}"
  p2f_help="$(cat "$dir/p2f_help.txt"; echo .)"
  p2f_help="${p2f_help%.}"
  long_token="$(printf 'long%.0s' $(seq 1 25000))"
  outcomes=()
  declare -gA stream=() status=() answer=() argument_field=() runs=()
  while IFS=$'\t' read -r name taken_by answering code text fields; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    outcomes+=("$name")
    runs[$name]=",${taken_by#-},"
    stream[$name]=$answering
    status[$name]=$code
    text="${text//\{root help\}/$root_help}"
    text="${text//\{p2f help\}/$p2f_help}"
    text="${text//\{root usage\}/${root_help%%$'\n'*}$'\n'}"
    text="${text//\{p2f usage\}/${p2f_help%%$'\n'*}$'\n'}"
    unescape "$text" || return 1
    answer[$name]=$unescaped
    argument_field[$name]=$fields
  done <"$dir/outcomes.tsv"
}

outcomes_of() {
  local name
  chosen=()
  for name in "${outcomes[@]}"; do
    [[ "${runs[$name]}" != *",$1,"* ]] || chosen+=("$name")
  done
  [ ${#chosen[@]} -gt 0 ] || { echo "outcomes: no row for the run $1" >&2; return 1; }
}

outcome_arguments() {
  local field
  args=()
  [ -n "${argument_field[$1]}" ] || return 0
  local -a fields
  IFS=$'\t' read -r -a fields <<<"${argument_field[$1]}"
  for field in "${fields[@]}"; do
    unescape "$field"
    args+=("$unescaped")
  done
}

# check_outcomes PROGRAM LABEL WORK: runs PROGRAM on every outcome's
# arguments and compares the answer on its stream, the other stream (empty)
# and the exit status byte for byte; says "ok: LABEL, outcome NAME" for
# each that holds, and calls the runner's fail with what PROGRAM wrote for
# each that does not. WORK is a folder for the captured streams.
check_outcomes() {
  local program="$1" label="$2" work="$3" name got answering other
  for name in "${outcomes[@]}"; do
    outcome_arguments "$name"
    # (An exit status that is not 0 is an answer here, whether or not the
    # runner stops at failing commands.)
    got=0
    "$program" "${args[@]}" >"$work/1" 2>"$work/2" || got=$?
    answering="${stream[$name]}"
    other=$((3 - answering))
    # $(...) would drop the final line feeds that every answer ends with.
    if [ "$got" -ne "${status[$name]}" ] || [ "$(cat "$work/$answering"; echo .)" != "${answer[$name]}." ] ||
      [ -s "$work/$other" ]; then
      fail "$label, outcome $name: status $got (want ${status[$name]}), stdout and stderr:"
      cat -A "$work/1" "$work/2"
    else
      echo "ok: $label, outcome $name"
    fi
  done
}
