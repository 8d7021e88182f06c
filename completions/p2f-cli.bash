# bash completion for p2f-cli
# The subcommand p2f in the first position; after it, its help forms.

_p2f_cli() {
  local cur="${COMP_WORDS[COMP_CWORD]}"
  local i selected=""
  for ((i = 1; i < COMP_CWORD; i++)); do
    case "${COMP_WORDS[i]}" in
      --) return 0 ;;
      p2f) selected=1 ;;
    esac
  done
  local candidates
  if [[ -n "$selected" ]]; then
    candidates="--help -h"
  elif [[ "$cur" == -* ]]; then
    candidates="--help -h --version"
  else
    candidates="p2f"
  fi
  # shellcheck disable=SC2207
  COMPREPLY=($(compgen -W "$candidates" -- "$cur"))
}

complete -F _p2f_cli p2f-cli
