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

# The outcomes: arguments, the stream that answers, the answer, the status.
# Written out here, not taken from the program. The long failure's report is
# larger than the program's output buffer, so it leaves in several writes.
root_help='Usage: p2f-cli <command> [<args>]

Options:
  --help, -h             display this help and exit

Commands:
  p2f                    Command to execute.
'
long_token="$(printf 'long%.0s' $(seq 1 1000))"
outcomes=(parsed help version failure long-failure)
declare -A arguments=([parsed]="p2f" [help]="-h" [version]="--version" [failure]="bad"
  [long-failure]="$long_token")
declare -A stream=([parsed]=1 [help]=1 [version]=1 [failure]=2 [long-failure]=2)
declare -A answer=([parsed]=$'&{false}\n' [help]="$root_help" [version]=$'\n'
  [failure]=$'Usage: p2f-cli <command> [<args>]\nerror: invalid subcommand: bad\n'
  [long-failure]="Usage: p2f-cli <command> [<args>]"$'\n'"error: invalid subcommand: $long_token"$'\n')
declare -A status=([parsed]=0 [help]=0 [version]=0 [failure]=255 [long-failure]=255)
# How many bytes the first write carries where that is not the whole answer:
# of the long failure, what comes before the token, which goes out on its own.
long_prefix="Usage: p2f-cli <command> [<args>]"$'\n'"error: invalid subcommand: "
declare -A first_piece=([long-failure]=${#long_prefix})

# One case: the faults (strace -e inject=... qualifiers, separated by
# spaces), the outcome, and what must arrive on the answering stream:
# "whole", "nothing", "from N" (the answer from byte N on), or "the rest"
# (all but what the first write carries).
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
    the\ rest) expected="${answer[$outcome]:${first_piece[$outcome]:-${#answer[$outcome]}}}" ;;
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
  for outcome in "${outcomes[@]}"; do
    check "$faults" "$outcome" "$arrives"
  done
done <<'TABLE'
write:error=EINTR:when=1                                            | whole
write:error=EINTR:when=1..3                                         | whole
write:error=EAGAIN:when=1                                           | whole
write:error=EAGAIN:when=1..3                                        | whole
write:error=EINTR:when=2..3                                         | whole
write:error=EIO                                                     | nothing
write:error=EIO:when=1                                              | the rest
write:error=ENOSPC                                                  | nothing
write:error=EBADF                                                   | nothing
write:retval=1:when=1                                               | from 1
write:error=EAGAIN:when=1 poll,ppoll:error=EINTR:when=1             | whole
write:error=EAGAIN:when=1 poll,ppoll:error=EINTR:when=1..3          | whole
write:error=EAGAIN:when=1 poll,ppoll:error=ENOMEM                   | the rest
write:error=EAGAIN:when=1 poll,ppoll:error=EINVAL                   | the rest
rt_sigaction:error=EINVAL                                           | whole
rt_sigprocmask:error=EINVAL                                         | whole
rt_sigaction:error=EINVAL rt_sigprocmask:error=EINVAL               | whole
TABLE

# When the signal mask cannot be read, the program must still unblock a
# blocked SIGPIPE: with the reader gone, the first write then ends it by that
# signal. Python starts it with SIGPIPE blocked and standard output on a
# pipe whose reader has closed.
for outcome in parsed help version; do
  timeout -k 2 10 python3 - "$work/p2f-cli" ${arguments[$outcome]} <<'PYTHON' 2>"$work/2"
import os, signal, sys
read_end, write_end = os.pipe()
os.close(read_end)
os.dup2(write_end, 1)
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGPIPE})
os.execvp("strace", ["strace", "-f", "-qq", "-o", "/dev/null",
                     "-e", "inject=rt_sigprocmask:error=EINVAL:when=1"] + sys.argv[1:])
PYTHON
  got_status=$?
  # 128 + SIGPIPE: strace ends itself by the signal that ended the program.
  [ "$got_status" -eq 141 ] && [ ! -s "$work/2" ]
  expect_status $? "faults 'rt_sigprocmask:error=EINVAL:when=1', SIGPIPE blocked, reader gone, outcome $outcome: status $got_status, not death by SIGPIPE"
done

# The program seals its RELRO region itself only where the C library does
# not: glibc's own start-up makes that call, and stops when it fails, before
# the program runs. glibc's start files mark a program with an ABI tag note.
if ! readelf -n "$program" | grep -q NT_GNU_ABI_TAG; then
  for outcome in "${outcomes[@]}"; do
    check "mprotect:error=ENOMEM" "$outcome" whole
  done
fi

finish
