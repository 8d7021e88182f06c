# shellcheck shell=bash
# bash completion for p2f-cli. Its completion engine (@P2F_COMPLETION_ENGINE@)
# knows what to offer, from the program's own schema and grammar: it reads
# the line up to the cursor as bash will pass its words, and answers with
# what is to replace readline's text ($2), one a line. This function only
# hands it the line and takes its answer; it runs nothing else, and no
# shell option changes what it does.
_p2f_cli() {
  COMPREPLY=()
  # COMP_POINT counts characters in the user's locale, as ${...:0:N} does.
  mapfile -t COMPREPLY < <(printf '%s\0' bash "$COMP_WORDBREAKS" "$2" "${COMP_LINE:0:COMP_POINT}" |
    command '@P2F_COMPLETION_ENGINE@' 2>/dev/null)
}

complete -F _p2f_cli p2f-cli
