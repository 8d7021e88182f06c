# bash completion for p2f-cli, after its grammar:
# - before the first "--": at the root the subcommand p2f, or the built-in
#   requests for a word that begins with a hyphen; once p2f is selected its
#   option, and after "--help=" or "-h=" the twelve boolean words; after a
#   word that fails the line, only the help request, which still wins;
# - after the first "--": the subcommand, while it is still to be selected
#   by the first word there; then nothing, as every word is surplus.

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
  local i word selected="" ended="" failed="" plain_after_end=""
  for ((i = 1; i < ${#words[@]} - 1; i++)); do
    word="${words[i]}"
    if [[ "$word" == -- ]]; then
      ended=1
    elif [[ -z "$ended" && "$word" == -* ]]; then
      continue
    else
      [[ -n "$ended" ]] && plain_after_end=1
      if [[ -z "$selected" ]]; then
        if [[ "$word" == p2f ]]; then selected=1; else failed=1; fi
      fi
    fi
  done

  local candidates="" prefix=""
  if [[ -n "$ended" ]]; then
    [[ -z "$selected$failed$plain_after_end" ]] && candidates="p2f"
  elif [[ -n "$failed" ]]; then
    [[ "$cur" == -* ]] && candidates="--help -h"
  elif [[ -n "$selected" && "$cur" =~ ^-+(help|h)= ]]; then
    candidates="1 t T TRUE true True 0 f F FALSE false False"
    # Where "=" breaks words, as it does by default, bash completes only
    # what follows it.
    [[ "$COMP_WORDBREAKS" == *=* ]] || prefix="${cur%%=*}="
    cur="${cur#*=}"
  elif [[ -n "$selected" ]]; then
    candidates="--help -h"
  elif [[ "$cur" == -* ]]; then
    candidates="--help -h --version"
  else
    candidates="p2f"
  fi
  # shellcheck disable=SC2207
  COMPREPLY=($(compgen -P "$prefix" -W "$candidates" -- "$cur"))
}

complete -F _p2f_cli p2f-cli
