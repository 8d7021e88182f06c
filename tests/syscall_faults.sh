#!/usr/bin/env bash
# Injects faults into the program's system calls with strace and checks that
# every answer still arrives whole, or is dropped without a hang, and that
# the exit status never changes.
# Usage: syscall_faults.sh PROGRAM
set -u
program="$1"
source "$(dirname "${BASH_SOURCE[0]}")/support/report.sh"
require_tools "syscall faults" strace timeout readelf

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The program takes its name from argv[0].
ln -s "$(cd "$(dirname "$program")" && pwd)/$(basename "$program")" "$work/p2f-cli"

# The four outcomes: arguments, the stream that answers, the answer, the
# status. Written out here, not taken from the program.
root_help='Usage: p2f-cli <command> [<args>]

Options:
  --help, -h             display this help and exit

Commands:
  p2f                    Command to execute.
'
declare -A arguments=([parsed]="p2f" [help]="-h" [version]="--version" [failure]="bad")
declare -A stream=([parsed]=1 [help]=1 [version]=1 [failure]=2)
declare -A answer=([parsed]=$'&{false}\n' [help]="$root_help" [version]=$'\n'
  [failure]=$'Usage: p2f-cli <command> [<args>]\nerror: invalid subcommand: bad\n')
declare -A status=([parsed]=0 [help]=0 [version]=0 [failure]=255)

# One case: the faults (strace -e inject=... qualifiers, separated by
# spaces), the outcome, and what must arrive on the answering stream:
# "whole", "nothing", or "from N" (the answer from byte N on).
check() {
  local faults="$1" outcome="$2" arrives="$3"
  local inject=() fault
  for fault in $faults; do inject+=(-e "inject=$fault"); done
  # A hang fails the case instead of stalling the run.
  timeout -k 2 10 strace -f -qq -o /dev/null "${inject[@]}" \
    "$work/p2f-cli" ${arguments[$outcome]} >"$work/1" 2>"$work/2"
  local got_status=$? expected
  case "$arrives" in
    whole) expected="${answer[$outcome]}" ;;
    nothing) expected="" ;;
    from\ *) expected="${answer[$outcome]:${arrives#from }}" ;;
  esac
  local answering="${stream[$outcome]}" other=$((3 - ${stream[$outcome]}))
  local problems=""
  [ "$got_status" -eq "${status[$outcome]}" ] || problems+=" status $got_status, not ${status[$outcome]};"
  # $(...) would drop final line feeds, which are part of every answer.
  [ "$(cat "$work/$answering"; echo .)" == "$expected." ] || problems+=" stream $answering differs;"
  [ -s "$work/$other" ] && problems+=" stream $other is not empty;"
  [ -z "$problems" ]
  expect_status $? "faults '$faults', outcome $outcome ($arrives):$problems"
}

# fault set                                                        | what arrives
while IFS='|' read -r faults arrives; do
  faults="$(echo $faults)"
  arrives="$(echo $arrives)"
  [ -n "$faults" ] || continue
  for outcome in parsed help version failure; do
    check "$faults" "$outcome" "$arrives"
  done
done <<'TABLE'
write:error=EINTR:when=1                                            | whole
write:error=EINTR:when=1..3                                         | whole
write:error=EAGAIN:when=1                                           | whole
write:error=EAGAIN:when=1..3                                        | whole
write:error=EAGAIN:when=1 write:error=EINTR:when=2..3               | whole
write:error=EIO                                                     | nothing
write:error=ENOSPC                                                  | nothing
write:error=EBADF                                                   | nothing
write:retval=1:when=1                                               | from 1
write:error=EAGAIN:when=1 poll,ppoll:error=EINTR:when=1             | whole
write:error=EAGAIN:when=1 poll,ppoll:error=EINTR:when=1..3          | whole
write:error=EAGAIN:when=1 poll,ppoll:error=ENOMEM                   | nothing
write:error=EAGAIN:when=1 poll,ppoll:error=EINVAL                   | nothing
rt_sigaction:error=EINVAL                                           | whole
rt_sigprocmask:error=EINVAL                                         | whole
rt_sigaction:error=EINVAL rt_sigprocmask:error=EINVAL               | whole
TABLE

# The program seals its RELRO region itself only where the C library does
# not: glibc's own start-up makes that call, and stops when it fails, before
# the program runs. glibc's start files mark a program with an ABI tag note.
if ! readelf -n "$program" | grep -q NT_GNU_ABI_TAG; then
  for outcome in parsed help version failure; do
    check "mprotect:error=ENOMEM" "$outcome" whole
  done
fi

finish
