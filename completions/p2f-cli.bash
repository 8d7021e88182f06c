# shellcheck shell=bash
# bash completion for p2f-cli. The program is the one judge of its command
# line: a word is offered only where the program, run with the words before
# the cursor and that word, exits with status 0. This file holds only the
# words there are to offer and bash's own work: the words of the line as
# bash will pass them, and the part of the word that readline replaces.
#
# The words: the subcommand p2f where a plain word can follow; --help, -h
# and --version once a "-" is typed, or with nothing typed where no plain
# word can follow; and after a word that names p2f's option (hyphens, then
# help or h, then "="), the twelve boolean words.

_p2f_cli_booleans=(1 t T TRUE true True 0 f F FALSE false False)

# _p2f_cli_words LINE: the words of LINE as bash would pass them to the
# program, into the array _p2f_cli_split, the last one being the word at the
# end of LINE ("" after a blank); _p2f_cli_start is the byte where that word
# begins. Quotes and backslashes are removed, $'...' decoded; nothing is
# expanded or run ($X, ~, globs and $(...) stay as typed). The caller has
# LC_ALL=C, so that offsets count bytes.
_p2f_cli_words() {
  local line=$1
  _p2f_cli_split=()
  _p2f_cli_start=0
  local - IFS
  set -f
  # Without backslashes, and with quotes of one kind only, none of them
  # around a blank but in the word at the end, the words are the
  # blank-separated runs less their quotes: the common lines take no loop.
  local quote=
  if [[ $line != *[\'\"\\]* ]]; then
    quote=none
  elif [[ $line != *[\"\\]* && $line != *\$\'* ]]; then
    quote=\'
  elif [[ $line != *[\'\\]* && $line != *\$\"* ]]; then
    quote=\"
  fi
  if [[ -n $quote ]]; then
    IFS=$' \t\n'
    # shellcheck disable=SC2206 # split at blanks on purpose, globbing off (set -f)
    _p2f_cli_split=($line)
    [[ -n $line && $line != *[$' \t\n'] ]] || _p2f_cli_split+=("")
    _p2f_cli_start=$((${#line} - ${#_p2f_cli_split[-1]}))
    if [[ $quote != none ]]; then
      # Each run before the last must hold its quotes in pairs: with all
      # else but the quotes and blanks gone, adjacent pairs removed leave
      # none.
      local pairs=${line:0:_p2f_cli_start}
      pairs=${pairs//[!$' \t\n'"$quote"]/}
      pairs=${pairs//"$quote$quote"/}
      if [[ $pairs != *"$quote"* ]]; then
        _p2f_cli_split=("${_p2f_cli_split[@]//"$quote"/}")
        return 0
      fi
    else
      return 0
    fi
    _p2f_cli_split=()
    _p2f_cli_start=0
  fi
  # Otherwise the line is cut, in a few passes that each read it once, into
  # pieces: each quote, backslash, "$" and blank on its own, and the runs
  # between them; a loop over the pieces then keeps the quoting state. The
  # cut needs a byte that the line lacks.
  [[ $line != *$'\37'* ]] || return 1
  local cut=$line
  cut=${cut//\\/$'\37\\\37'}
  cut=${cut//\'/$'\37\'\37'}
  cut=${cut//\"/$'\37"\37'}
  cut=${cut//\$/$'\37$\37'}
  cut=${cut// /$'\37 \37'}
  cut=${cut//$'\t'/$'\37\t\37'}
  cut=${cut//$'\n'/$'\37\n\37'}
  IFS=$'\37'
  # shellcheck disable=SC2206 # split at the marks on purpose, globbing off (set -f)
  local -a pieces=($cut)
  local piece word="" ansi="" quote="" inword="" escaped="" dollar="" offset=0 first
  for piece in "${pieces[@]}"; do
    [[ -n $piece ]] || continue
    ((offset += ${#piece}))
    if [[ -n $escaped ]]; then
      escaped=""
      first=${piece:0:1}
      piece=${piece:1}
      case $quote in
        "") [[ $first == $'\n' ]] || word+=$first ;;
        \") if [[ $first == [\$\`\"\\] ]]; then word+=$first; elif [[ $first != $'\n' ]]; then word+="\\$first"; fi ;;
        *) ansi+="\\$first" ;;
      esac
      [[ -n $piece ]] || continue
    fi
    if [[ -n $dollar ]]; then
      dollar=""
      case $piece in
        \') quote=\$ ansi="" && continue ;;
        \") quote=\" && continue ;;
        *) word+=\$ ;;
      esac
    fi
    case $quote in
      \')
        if [[ $piece == \' ]]; then quote=""; else word+=$piece; fi
        ;;
      \")
        case $piece in
          \") quote="" ;;
          \\) escaped=1 ;;
          *) word+=$piece ;;
        esac
        ;;
      \$)
        case $piece in
          \') word+=${ansi@E} quote="" ;;
          \\) escaped=1 ;;
          *) ansi+=$piece ;;
        esac
        ;;
      *)
        case $piece in
          [$' \t\n'])
            if [[ -n $inword ]]; then
              _p2f_cli_split+=("$word")
              word="" inword=""
            fi
            continue
            ;;
        esac
        if [[ -z $inword ]]; then
          inword=1
          _p2f_cli_start=$((offset - ${#piece}))
        fi
        case $piece in
          \' | \") quote=$piece ;;
          \\) escaped=1 ;;
          \$) dollar=1 ;;
          *) word+=$piece ;;
        esac
        ;;
    esac
  done
  # The word at the end, as typed so far: an open $'...' decoded, a "$"
  # kept, a backslash that escapes nothing yet dropped.
  [[ $quote != \$ ]] || word+=${ansi@E}
  [[ -z $dollar ]] || word+=\$
  [[ -n $inword ]] || _p2f_cli_start=${#line}
  _p2f_cli_split+=("$word")
}

# _p2f_cli_offer NAME KEPT WORD... -- BEFORE...: adds to COMPREPLY each
# WORD that the program NAME takes after the words BEFORE, less KEPT, the
# part of the word that readline keeps. The words before the cursor are
# passed as this function's own arguments: bash expands those faster than
# an array's, once for each WORD.
_p2f_cli_offer() {
  local name=$1 kept=$2 word
  local -a words=()
  shift 2
  while [[ $1 != -- ]]; do
    words+=("$1")
    shift
  done
  shift
  for word in "${words[@]}"; do
    if command "$name" "$@" "$word" </dev/null >/dev/null 2>&1; then
      COMPREPLY+=("${word#"$kept"}")
    fi
  done
}

_p2f_cli() {
  # The line up to the cursor: COMP_POINT counts characters in the user's
  # locale; from here on every length is in bytes.
  local line=${COMP_LINE:0:COMP_POINT}
  local LC_ALL=C
  local word typed="$2" kept=""
  _p2f_cli_words "$line" || return 0
  local current=${_p2f_cli_split[-1]} count=$((${#_p2f_cli_split[@]} - 2))
  # readline replaces the end of the line that bash passes as $2: all of the
  # current word, or only what follows its last "=" where "=" breaks words,
  # or what follows an open quote. The part before that stays as it is:
  # the words before the cursor stay in _p2f_cli_split, which a second
  # reading would overwrite, so they are kept aside only where that is
  # needed.
  local keep=$((${#line} - ${#typed}))
  [[ ${line:keep} == "$typed" && $keep -ge $_p2f_cli_start ]] || return 0
  kept=${line:_p2f_cli_start:keep-_p2f_cli_start}
  if [[ $kept == *[\'\"\\\$]* ]]; then
    local -a words=("${_p2f_cli_split[@]}")
    _p2f_cli_words "$kept" || return 0
    kept=${_p2f_cli_split[-1]}
    _p2f_cli_split=("${words[@]}")
  fi
  local -a candidates=()
  if [[ $current =~ ^-+(help|h)= ]]; then
    local option=${BASH_REMATCH[0]} value=${current#*=}
    for word in "${_p2f_cli_booleans[@]}"; do
      [[ $word == "$value"* ]] && candidates+=("$option$word")
    done
  elif [[ $current == -* ]]; then
    for word in --help -h --version; do
      [[ $word == "$current"* ]] && candidates+=("$word")
    done
  elif [[ p2f == "$current"* ]]; then
    candidates=(p2f)
  fi
  COMPREPLY=()
  if ((${#candidates[@]})); then
    _p2f_cli_offer "${_p2f_cli_split[0]}" "$kept" "${candidates[@]}" -- "${_p2f_cli_split[@]:1:count}"
  fi
  # With nothing typed and no plain word to follow, the hyphen words.
  if [[ -z $current && ${#COMPREPLY[@]} -eq 0 ]]; then
    _p2f_cli_offer "${_p2f_cli_split[0]}" "" --help -h --version -- "${_p2f_cli_split[@]:1:count}"
  fi
  return 0
}

complete -F _p2f_cli p2f-cli
