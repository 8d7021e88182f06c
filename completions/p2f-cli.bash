# bash completion for p2f-cli, after its grammar: a word is offered where
# the line with it added does not fail. The words offered are the
# subcommand p2f, the requests --help, -h and --version, and after an
# option of p2f named help or h and "=", the twelve boolean words. So after
# a word that fails the line only the help request, which still wins, and
# only before the first "--"; after "--" the subcommand while the first
# word there can still select it. Words that begin with "-" are offered
# once one is typed, or where nothing else is.

_p2f_cli_booleans="1 t T TRUE true True 0 f F FALSE false False"

# _p2f_cli_fails WORD...: whether the grammar fails the line of these words
# (the program's name left out).
_p2f_cli_fails() {
  local word selected="" ended="" surplus="" kind=""
  for word; do
    if [[ "$word" == -- ]]; then
      ended=1
    elif [[ -n "$ended" || "$word" != -*[!-]* ]]; then
      if [[ -z "$selected" ]]; then
        [[ "$word" == p2f ]] && { selected=1; continue; }
        kind=failed
        break
      fi
      surplus=1
    elif [[ "$word" == -h || "$word" == --help ]]; then
      kind=help
      break
    elif [[ "$word" == --version ]]; then
      kind=version
      break
    elif [[ -z "$selected" || ! "$word" =~ ^-+(help|h)(=(${_p2f_cli_booleans// /|})?)?$ ]]; then
      kind=failed
      break
    fi
  done
  [[ -z "$kind" && -n "$surplus" ]] && kind=failed
  [[ "$kind" == failed ]] || return 1
  # A help request anywhere before the first "--" wins.
  for word; do
    [[ "$word" == -- ]] && break
    [[ "$word" == -h || "$word" == --help ]] && return 1
  done
  return 0
}

_p2f_cli() {
  # The words up to the cursor, split at blanks only: bash's own words are
  # split at "=" too, which would part an option from its value.
  local line="${COMP_LINE:0:COMP_POINT}"
  local -a words
  read -ra words <<<"$line"
  if [[ ${#words[@]} -eq 0 || "$line" == *[[:blank:]] ]]; then
    words+=("")
  fi
  local cur="${words[${#words[@]} - 1]}"
  local -a done=("${words[@]:1:${#words[@]}-2}")
  local word candidates="" prefix=""
  if [[ "$cur" =~ ^-+(help|h)= ]]; then
    local option="${BASH_REMATCH[0]}"
    for word in $_p2f_cli_booleans; do
      _p2f_cli_fails "${done[@]}" "$option$word" || candidates+=" $word"
    done
    # Where "=" breaks words, as it does by default, bash completes only
    # what follows it.
    [[ "$COMP_WORDBREAKS" == *=* ]] || prefix="$option"
    cur="${cur#"$option"}"
  else
    local plain="" dashed=""
    _p2f_cli_fails "${done[@]}" p2f || plain="p2f"
    for word in --help -h --version; do
      _p2f_cli_fails "${done[@]}" "$word" || dashed+=" $word"
    done
    if [[ "$cur" == -* || -z "$plain" ]]; then candidates="$dashed"; else candidates="$plain"; fi
  fi
  # shellcheck disable=SC2207
  COMPREPLY=($(compgen -P "$prefix" -W "$candidates" -- "$cur"))
}

complete -F _p2f_cli p2f-cli
