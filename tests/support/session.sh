# shellcheck shell=bash
# Sourced by the checks of a document's example sessions (the manual page,
# the README): check_session LABEL PROGRAM SESSION runs each command of
# SESSION with the program named p2f-cli and compares what it prints with
# the lines that follow it. A line starting "$ " is a command, run with
# bash; the lines up to the next command are what it prints, standard error
# included ("; echo $?" adds the exit status). Needs report.sh.
check_session() {
  local label="$1" program="$2" session="$3" workdir command_line="" expected="" line
  workdir="$(mktemp -d)"
  ln -s "$(cd "$(dirname "$program")" && pwd)/$(basename "$program")" "$workdir/p2f-cli"
  session_example() {
    [ -n "$command_line" ] || return 0
    local got
    got="$(cd "$workdir" && PATH="$workdir:$PATH" bash -c "$command_line" 2>&1)"
    [ "$got" == "$expected" ]
    expect_status $? "$label: example '$command_line' prints:
$got
but $label shows:
$expected"
  }
  while IFS= read -r line; do
    if [[ "$line" == '$ '* ]]; then
      session_example
      command_line="${line#\$ }"
      expected=""
    else
      expected+="${expected:+$'\n'}$line"
    fi
  done <<<"$session"
  session_example
  rm -rf "$workdir"
}
