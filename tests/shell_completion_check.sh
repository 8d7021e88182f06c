#!/usr/bin/env bash
# Types into real interactive bash, zsh and fish sessions, run in tmux, and
# reads what TAB completes: "p2f-cli p<TAB>" must give p2f, "p2f-cli p2f
# --<TAB>" must give --help.
# Usage: shell_completion_check.sh BASH_COMPLETION_FILE ZSH_COMPLETION_DIR FISH_COMPLETION_FILE
set -u
bash_file="$(realpath "$1")"
zsh_dir="$(realpath "$2")"
fish_file="$(realpath "$3")"
source "$(dirname "${BASH_SOURCE[0]}")/support/report.sh"
require_tools completion tmux bash zsh fish

work="$(mktemp -d)"
socket="$work/tmux"
trap 'timeout -k 1 10 tmux -S "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

# Every call to tmux has a time limit: a server that stops answering fails
# the check instead of hanging it.
tm() { timeout -k 1 10 tmux -S "$socket" "$@"; }

# Waits until the last non-empty line of the pane is $2; true if it came.
screen_shows() {
  local pane="$1" expected="$2" line
  for _ in $(seq 1 100); do
    line="$(tm capture-pane -p -t "$pane" | sed '/^$/d' | tail -n 1)"
    [ "$line" == "$expected" ] && return 0
    sleep 0.05
  done
  echo "completion ($pane): the screen ends in '$line'"
  return 1
}

# start NAME COMMAND...: a shell in a pane of its own, with prompt "$ ".
start() {
  local name="$1"
  shift
  tm new-session -d -s "$name" -x 120 -y 20 \
    env -i HOME="$work" TERM=xterm PATH=/usr/bin:/bin PS1='$ ' "$@"
}

# complete NAME TYPED EXPECTED: types TYPED and TAB, expects the line
# "$ EXPECTED" (tmux drops the spaces that end a line), then clears it.
complete_line() {
  local name="$1" typed="$2" expected="$3"
  tm send-keys -t "$name" -l "$typed"
  tm send-keys -t "$name" Tab
  screen_shows "$name" "\$ $expected"
  expect_status $? "completion ($name): '$typed' and TAB did not give '$expected'"
  tm send-keys -t "$name" C-u
}

start bash bash --norc --noprofile -i
tm send-keys -t bash "source '$bash_file'; clear" Enter
screen_shows bash '$ ' >/dev/null
complete_line bash "p2f-cli p" "p2f-cli p2f"
complete_line bash "p2f-cli p2f --" "p2f-cli p2f --help"

start zsh zsh -f -i
tm send-keys -t zsh \
  "fpath=('$zsh_dir' \$fpath); autoload -Uz compinit; compinit -u -D; clear" Enter
screen_shows zsh '$' >/dev/null || true
complete_line zsh "p2f-cli p" "p2f-cli p2f"
complete_line zsh "p2f-cli p2f --" "p2f-cli p2f --help"

# fish without its configuration, with a plain prompt and no suggestions
# (they would stand on the line as text).
start fish fish --no-config -i
tm send-keys -t fish \
  "function fish_prompt; echo -n '\$ '; end; set -g fish_autosuggestion_enabled 0; source '$fish_file'; clear" Enter
screen_shows fish '$' >/dev/null || true
complete_line fish "p2f-cli p" "p2f-cli p2f"
complete_line fish "p2f-cli p2f --" "p2f-cli p2f --help"
complete_line fish "p2f-cli -- " "p2f-cli --"
finish
