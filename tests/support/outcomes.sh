# shellcheck shell=bash
# Sourced by the shell runners: reads the table of outcomes
# (tests/expected/outcomes.tsv), through its one reader
# (tests/support/outcome_table.py, whose plain expansion decodes nothing
# here), into
#   outcomes              the names, in the table's order;
#   stream[NAME], status[NAME], answer[NAME],
#   runs[NAME]            the runs that take it besides those that take
#                         every row, as ",faults,stall," (commas around);
# outcomes_of RUN, which sets the array chosen to the names that RUN takes;
# and outcome_arguments NAME, which sets the array args to its arguments.
# Usage: load_outcomes DIRECTORY_OF_THE_EXPECTED_TEXTS

load_outcomes() {
  local folder name taken_by answering code
  folder="$(mktemp -d)"
  if ! python3 "$(dirname "${BASH_SOURCE[0]}")/outcome_table.py" "$folder" "$1"; then
    rm -rf "$folder"
    return 1
  fi
  outcomes=()
  declare -gA stream=() status=() answer=() runs=() outcome_number=()
  while IFS=$'\t' read -r name taken_by answering code; do
    outcome_number[$name]=${#outcomes[@]}
    outcomes+=("$name")
    runs[$name]=",${taken_by#-},"
    stream[$name]=$answering
    status[$name]=$code
    # $(...) would drop the final line feeds of the answer.
    answer[$name]="$(cat "$folder/$name.answer"; echo .)"
    answer[$name]="${answer[$name]%.}"
    declare -ga "outcome_arguments_${outcome_number[$name]}=()"
    mapfile -d '' -t "outcome_arguments_${outcome_number[$name]}" <"$folder/$name.arguments"
  done <"$folder/index"
  rm -rf "$folder"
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
  local -n taken="outcome_arguments_${outcome_number[$1]}"
  args=("${taken[@]}")
}

# check_outcomes LABEL WORK COMMAND...: runs COMMAND (the program, behind
# whatever runs it) on every outcome's arguments and compares the answer on
# its stream, the other stream (empty) and the exit status byte for byte;
# says "ok: LABEL, outcome NAME" for each that holds and calls the runner's
# pass, and calls its fail with what the program wrote for each that does
# not. WORK is a folder
# for the captured streams.
check_outcomes() {
  local label="$1" work="$2" name got answering other
  shift 2
  for name in "${outcomes[@]}"; do
    outcome_arguments "$name"
    # (An exit status that is not 0 is an answer here, whether or not the
    # runner stops at failing commands.)
    got=0
    "$@" "${args[@]}" >"$work/1" 2>"$work/2" || got=$?
    answering="${stream[$name]}"
    other=$((3 - answering))
    # $(...) would drop the final line feeds that every answer ends with.
    if [ "$got" -ne "${status[$name]}" ] || [ "$(cat "$work/$answering"; echo .)" != "${answer[$name]}." ] ||
      [ -s "$work/$other" ]; then
      fail "$label, outcome $name: status $got (want ${status[$name]}), stdout and stderr:"
      cat -A "$work/1" "$work/2"
    else
      pass
      echo "ok: $label, outcome $name"
    fi
  done
}
