#!/usr/bin/env bash
# Types into real interactive bash, zsh and fish sessions, run in tmux, and
# reads what TAB completes, with PROGRAM found on PATH as p2f-cli and
# through a path that holds a blank (the completions ask the engine that
# their files name, which judges by the same grammar): the subcommand
# and the option where the program takes them, a boolean word after
# "--help=" or "-h=", the subcommand after "--", nothing where no word
# makes a line the program takes; words quoted, in a quoted current word,
# after a word that a shell would run ($(...)), which nothing runs; and
# that TAB after "p2f-cli p2f --help=" lists all twelve boolean words.
# Usage: shell_completion_check.sh BASH_COMPLETION_FILE ZSH_COMPLETION_DIR FISH_COMPLETION_FILE PROGRAM [SHELL...]
# SHELL: bash, zsh or fish (default: the three, one after the other; ctest
# runs each as a test of its own, side by side).
set -u
bash_file="$(realpath "$1")"
zsh_dir="$(realpath "$2")"
fish_file="$(realpath "$3")"
program="$(realpath "$4")"
shells=("${@:5}")
[ ${#shells[@]} -gt 0 ] || shells=(bash zsh fish)
# shellcheck source=tools/report.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tools/report.sh"
require_tools completion tmux bash zsh fish

work="$(mktemp -d)"
socket="$work/tmux"
trap 'timeout -k 1 10 tmux -S "$socket" kill-server 2>/dev/null; sleep 0.3; rm -rf "$work" 2>/dev/null || rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$program" "$work/bin/p2f-cli"

# Every call to tmux has a time limit: a server that stops answering fails
# the check instead of hanging it.
tm() { timeout -k 1 10 tmux -S "$socket" "$@"; }

# Waits until the first line of the pane is $2 (a list of candidates may
# follow it); true if it came.
screen_shows() {
  local pane="$1" expected="$2" line
  for _ in $(seq 1 100); do
    line="$(tm capture-pane -p -t "$pane" | sed '/^$/d' | head -n 1)"
    [ "$line" == "$expected" ] && return 0
    sleep 0.05
  done
  echo "completion ($pane): the screen begins with '$line'"
  return 1
}

# start NAME COMMAND...: a shell in a pane of its own, with prompt "$ ", in
# a folder of its own that holds "x y/p2f-cli".
start() {
  local name="$1"
  shift
  mkdir -p "$work/$name/x y"
  ln -s "$program" "$work/$name/x y/p2f-cli"
  tm new-session -d -s "$name" -x 120 -y 20 -c "$work/$name" \
    env -i HOME="$work/$name" TERM=xterm PATH="$work/bin:/usr/bin:/bin" PS1='$ ' "$@"
}

# complete NAME TYPED EXPECTED: types TYPED and TAB on a clear screen,
# expects the line "$ EXPECTED" (tmux drops the spaces that end a line),
# then clears the line and the screen.
# With BACK, the cursor is first moved that many characters to the left.
complete_line() {
  local name="$1" typed="$2" expected="$3" back="${4:-0}"
  tm send-keys -t "$name" -l "$typed"
  for _ in $(seq 1 "$back"); do tm send-keys -t "$name" Left; done
  tm send-keys -t "$name" Tab
  screen_shows "$name" "\$ $expected"
  expect_status $? "completion ($name): '$typed' and TAB did not give '$expected'"
  tm send-keys -t "$name" C-e C-u
  sleep 0.1
  tm send-keys -t "$name" C-l
  screen_shows "$name" '$' >/dev/null || true
}

# lists_all NAME TYPED TABS: types TYPED and TAB as often as the shell needs
# to list its candidates, and expects each boolean word among what the
# screen then shows below the line (bare, or behind the option as fish
# lists them); then cancels the line and clears the screen.
lists_all() {
  local name="$1" typed="$2" tabs="$3" screen word missing=""
  tm send-keys -t "$name" -l "$typed"
  for _ in $(seq 1 "$tabs"); do
    sleep 0.3
    tm send-keys -t "$name" Tab
  done
  for _ in $(seq 1 40); do
    sleep 0.05
    screen="$(tm capture-pane -p -t "$name" | tr -s '[:blank:]' '\n' | sed 's/^-*h\(elp\)*=//')"
    missing=""
    for word in 1 t T TRUE true True 0 f F FALSE false False; do
      grep -qx -- "$word" <<<"$screen" || missing+=" $word"
    done
    [ -z "$missing" ] && break
  done
  [ -z "$missing" ]
  expect_status $? "completion ($name): '$typed' and TAB did not list$missing"
  tm send-keys -t "$name" C-c
  sleep 0.2
  tm send-keys -t "$name" C-l
  screen_shows "$name" '$' >/dev/null || screen_shows "$name" '$ ' >/dev/null || true
}

# The cases every shell must complete alike. fish matches what is typed
# regardless of case from version 4 on, so no boolean word has a start of
# its own there: its words are checked as a list (lists_all) instead.
complete_all() {
  local name="$1"
  complete_line "$name" "p2f-cli p" "p2f-cli p2f"
  complete_line "$name" "p2f-cli p2f --h" "p2f-cli p2f --help"
  if [ "$name" != fish ]; then
    complete_line "$name" "p2f-cli p2f --help=Tr" "p2f-cli p2f --help=True"
    complete_line "$name" "p2f-cli p2f -h=fa" "p2f-cli p2f -h=false"
  fi
  complete_line "$name" "p2f-cli -- p" "p2f-cli -- p2f"
  complete_line "$name" "p2f-cli -- p2f --" "p2f-cli -- p2f --"
  complete_line "$name" "p2f-cli x --v" "p2f-cli x --v"
  # Nothing typed where only hyphen words can follow: their common start.
  complete_line "$name" "p2f-cli p2f " "p2f-cli p2f -"
  complete_line "$name" "p2f-cli p2f -h==Tr" "p2f-cli p2f -h==Tr"
  # (Behind "--versio" only the built-in request can follow, whatever
  # options the schema declares.)
  complete_line "$name" "p2f-cli 'p2f' --versio" "p2f-cli 'p2f' --version"
  complete_line "$name" "p2f-cli '--' p" "p2f-cli '--' p2f"
  complete_line "$name" "p2f-cli x 'a -h b' --h" "p2f-cli x 'a -h b' --help"
  complete_line "$name" "./x\\ y/p2f-cli p2f --versio" "./x\\ y/p2f-cli p2f --version"
  complete_line "$name" 'p2f-cli p2f "-h=tr' 'p2f-cli p2f "-h=true"'
  # shellcheck disable=SC2016 # the words as typed, which nothing may run
  complete_line "$name" 'p2f-cli $(touch F) --h' 'p2f-cli $(touch F) --help'
  # The word completed as typed up to the cursor, the rest kept after it
  # (fish matches the whole word, and offers nothing there).
  if [ "$name" != fish ]; then
    complete_line "$name" "p2f-cli p2f --hxyz" "p2f-cli p2f --helpxyz" 3
    complete_line "$name" "p2f-cli p2f --hxyz --v" "p2f-cli p2f --helpxyz --v" 7
  fi
  # Where nothing is offered, nothing else is either: no file names (the
  # folder holds "x y").
  complete_line "$name" "p2f-cli p2f x" "p2f-cli p2f x"
  # Before the closing quote of a word, the word is completed inside its
  # quotes (zsh's RBUFFER cannot tell where the cursor stands in them).
  if [ "$name" == zsh ]; then
    complete_line "$name" 'p2f-cli "p2"' 'p2f-cli "p2f"' 1
  fi
  [ ! -e "$work/$name/F" ]
  expect_status $? "completion ($name): TAB after \$(touch F) ran it"
  rm -f "$work/$name/F"
}

# Each shell in a pane and a folder of its own.
declare -A command=([bash]="bash --norc --noprofile -i" [zsh]="zsh -f -i" [fish]="fish --no-config -i")

# in_shell NAME SET-UP TABS: makes the shell ready with the line SET-UP, and
# runs every case in it; TABS is how many the shell needs to list the words.
in_shell() {
  local name="$1" setup="$2" tabs="$3"
  tm send-keys -t "$name" "$setup; clear" Enter
  screen_shows "$name" '$' >/dev/null || true
  complete_all "$name"
  lists_all "$name" "p2f-cli p2f --help=" "$tabs"
  [ "$name" != fish ] || lists_all fish "p2f-cli p2f -h=" 1
  # The answer is taken a line a word, whatever the user's IFS: split at
  # hyphens, --version would lose them.
  if [ "$name" = bash ]; then
    tm send-keys -t "$name" "IFS=-; clear" Enter
    screen_shows "$name" '$' >/dev/null || true
    complete_line "$name" "p2f-cli p2f --versio" "p2f-cli p2f --version"
  fi
}
declare -A setup=(
  [bash]="source '$bash_file'"
  [zsh]="fpath=('$zsh_dir' \$fpath); autoload -Uz compinit; compinit -u -D"
  [fish]="function fish_prompt; echo -n '\$ '; end; set -g fish_autosuggestion_enabled 0; source '$fish_file'"
)
declare -A tabs=([bash]=2 [zsh]=1 [fish]=1)

for name in "${shells[@]}"; do
  [ -n "${command[$name]:-}" ] || { fail "completion: no shell '$name' (bash, zsh or fish)"; continue; }
  # (fish without its configuration, with a plain prompt and no
  # suggestions, which would stand on the line as text.)
  # shellcheck disable=SC2086 # the shell's command and its options
  start "$name" ${command[$name]}
  in_shell "$name" "${setup[$name]}" "${tabs[$name]}"
done
finish
