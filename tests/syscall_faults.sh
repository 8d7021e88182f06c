#!/usr/bin/env bash
# Injects faults into the program's system calls with strace and checks that
# every answer still arrives whole, or is dropped without a hang, and that
# the exit status never changes.
# Usage: syscall_faults.sh PROGRAM [PART]
# PART: answers (what arrives, and the status), pauses (how long the
# program waits, and at what cost), or all (the default).
set -u
program="$1"
part="${2:-all}"
case "$part" in
  answers | pauses | all) ;;
  *) echo "syscall faults: PART is answers, pauses or all, not '$part'"; exit 2 ;;
esac
# shellcheck source=tools/report.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tools/report.sh"
require_tools "syscall faults" strace timeout readelf prlimit

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The program takes its name from argv[0].
ln -s "$(cd "$(dirname "$program")" && pwd)/$(basename "$program")" "$work/p2f-cli"

# The outcomes, from the table in tests/expected/ (arguments, the stream
# that answers, the answer, the status), not from the program: those marked
# for this table, one of each kind. The long failure's report is larger
# than the program's output buffer, so it leaves in several writes.
# shellcheck source=tests/support/outcomes.sh
source "$(dirname "${BASH_SOURCE[0]}")/support/outcomes.sh"
load_outcomes "$(dirname "${BASH_SOURCE[0]}")/expected" || exit 1
outcomes_of faults || exit 1
outcomes=("${chosen[@]}")
# How the writer sends each answer, from the capacity of its buffer
# (cli/fd_writer.hpp) and the answer: one that fits leaves in one write; a
# report whose token is at least the capacity leaves in three: what comes
# before the token, the token on its own, and the closing line feed.
# first_piece is what the first write carries, pieces how many writes.
capacity="$(sed -n 's/^ *static constexpr std::size_t capacity = \([0-9]*\);$/\1/p' \
  "$(dirname "${BASH_SOURCE[0]}")/../cli/fd_writer.hpp")"
[ -n "$capacity" ] || { echo "syscall faults: the writer's capacity is not in cli/fd_writer.hpp"; exit 1; }
declare -A first_piece=() pieces=()
for outcome in "${outcomes[@]}"; do
  text="${answer[$outcome]}"
  if [ ${#text} -le "$capacity" ]; then
    first_piece[$outcome]=${#text} pieces[$outcome]=1
    continue
  fi
  outcome_arguments "$outcome"
  token="${args[-1]}"
  # (By lengths: bash takes time that grows with the square of the token's
  # length to take it off by pattern.)
  before="${text:0:${#text}-${#token}-1}"
  if [ ${#token} -lt "$capacity" ] || [ ${#before} -gt "$capacity" ] ||
    [ "$before$token"$'\n' != "$text" ]; then
    echo "syscall faults: the writes of outcome $outcome do not follow from the capacity, $capacity bytes"
    exit 1
  fi
  first_piece[$outcome]=${#before} pieces[$outcome]=3
done
# A count beyond what was asked for: one more than each first write but the
# largest, for the outcomes whose first write it exceeds; it would cut the
# largest short instead, as the rows of short writes do.
largest=0 beyond=0
for outcome in "${outcomes[@]}"; do
  [ "${first_piece[$outcome]}" -le "$largest" ] || largest=${first_piece[$outcome]}
done
for outcome in "${outcomes[@]}"; do
  if [ "${first_piece[$outcome]}" -lt "$largest" ] && [ "${first_piece[$outcome]}" -ge "$beyond" ]; then
    beyond=$((first_piece[$outcome] + 1))
  fi
done
beyond_outcomes=()
for outcome in "${outcomes[@]}"; do
  [ "${first_piece[$outcome]}" -ge "$beyond" ] || beyond_outcomes+=("$outcome")
done
echo "writer: $capacity bytes of buffer; a count of $beyond is beyond the first write of ${beyond_outcomes[*]}"

# children_cpu_ms FILE: the processor time, user and system, of the waited-for
# children in the output of bash's times, in milliseconds.
children_cpu_ms() {
  awk 'NR == 2 { split($1, u, /[ms]/); split($2, s, /[ms]/);
    printf "%d", (u[1] * 60 + u[2] + s[1] * 60 + s[2]) * 1000 }' "$1"
}

# One case: the faults (strace -e inject=... qualifiers, separated by
# spaces), the outcome, and what must arrive on the answering stream:
# "whole", "nothing", "from N" (the answer from byte N on), or "the rest"
# (all but what the first write carries). How long the run took, in
# milliseconds, is left in $elapsed, and the processor time it took (the
# program's and strace's, which spends its own on each call the program
# makes) in $cpu.
check() {
  local faults="$1" outcome="$2" arrives="$3"
  local inject=() fault
  outcome_arguments "$outcome"
  for fault in $faults; do inject+=(-e "inject=$fault"); done
  local started
  started="$(date +%s%N)"
  # A hang fails the case instead of stalling the run. The subshell's
  # children are timeout, strace and the program, each waited for by its
  # parent, so the second line of times holds all of their time.
  (
    timeout -k 2 10 strace -f -qq -o /dev/null "${inject[@]}" \
      "$work/p2f-cli" "${args[@]}" >"$work/1" 2>"$work/2"
    ran=$?
    times >"$work/times"
    exit $ran
  )
  local got_status=$? expected
  elapsed=$((($(date +%s%N) - started) / 1000000))
  cpu="$(children_cpu_ms "$work/times")"
  case "$arrives" in
    whole) expected="${answer[$outcome]}" ;;
    nothing) expected="" ;;
    from\ *) expected="${answer[$outcome]:${arrives#from }}" ;;
    the\ rest) expected="${answer[$outcome]:${first_piece[$outcome]}}" ;;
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

# The timed rows, a run of their own (PART pauses), which nothing else may
# slow down.
check_pauses() {
  # Waiting where the descriptor keeps taking nothing, or its writes keep
  # being interrupted: the program pauses between attempts, from 0.1 ms
  # doubling to at most 10 ms, whether poll() promised room each time or
  # failed each time; of the interruptions, the first is tried again at once.
  # Twenty refused writes so take 133 ms and 143 ms of pauses: never much less
  # (it would spin), nor much more (the pauses would grow without their cap).
  # Asleep, the program and strace together take some ten to twenty
  # milliseconds of processor time for the forty-odd calls (a few tens in a
  # coverage build on a loaded machine); a wait that spun through the pauses
  # would take at least as much as they last.
  # faults                                               | pauses, ms
  while IFS='|' read -r faults pauses; do
    squeeze faults pauses
    [ -n "$faults" ] || continue
    check "$faults" parsed whole
    echo "pauses: faults '$faults': $elapsed ms, $cpu ms of processor time"
    bounded=false
    if [ "$elapsed" -ge "$pauses" ] && [ "$elapsed" -le $((pauses + 300)) ] && [ "$cpu" -lt "$pauses" ]; then
      bounded=true
    fi
    expect "faults '$faults': took $elapsed ms, not $pauses to $((pauses + 300)) ms, or $cpu ms of processor time, not less than the pauses" \
      "$bounded"
  done <<'TABLE'
write:error=EAGAIN:when=1..20 poll,ppoll:retval=1      | 132
write:error=EAGAIN:when=1..20 poll,ppoll:error=EINVAL  | 142
write:error=EINTR:when=1..21                           | 142
TABLE

  # Interruptions that never end: the program keeps trying, asleep between
  # tries, until the run is stopped after a second. Processor time and calls
  # stay bounded: at most a fifth of the second (a spin takes most of it),
  # and about a hundred writes (the pauses reach their 10 ms cap after 13 ms).
  started="$(date +%s%N)"
  (
    timeout -k 2 1 strace -f -qq -o "$work/calls" -e trace=write -e inject=write:error=EINTR \
      "$work/p2f-cli" p2f >"$work/1" 2>"$work/2"
    times >"$work/times"
  )
  cpu="$(children_cpu_ms "$work/times")"
  writes="$(grep -c '^[0-9]* *write(' "$work/calls")"
  echo "interrupted for good: $writes writes and $cpu ms of processor time in 1 s"
  [ "$cpu" -le 200 ] && [ "$writes" -ge 50 ] && [ "$writes" -le 150 ]
  expect_status $? "writes interrupted for good: $writes writes, $cpu ms of processor time in 1 s"
}

if [ "$part" = pauses ]; then
  check_pauses
  finish
  exit
fi

# {beyond} is the count beyond what was asked for, worked out above, and the
# outcomes it is beyond for.
# fault set                                                        | what arrives | outcomes
while IFS='|' read -r faults arrives only; do
  squeeze faults arrives only
  [ -n "$faults" ] || continue
  faults="${faults//\{beyond\}/$beyond}"
  [ "$only" != "{beyond}" ] || only="${beyond_outcomes[*]}"
  for outcome in ${only:-"${outcomes[@]}"}; do
    check "$faults" "$outcome" "$arrives"
  done
done <<'TABLE'
write:error=EINTR:when=1                                            | whole
write:error=EINTR:when=1..3                                         | whole
write:error=EAGAIN:when=1                                           | whole
write:error=EAGAIN:when=1..3                                        | whole
write:error=EINTR:when=2..3                                         | whole        | long-failure
write:error=EIO                                                     | nothing
write:error=EIO:when=1                                              | the rest
write:error=ENOSPC                                                  | nothing
write:error=EBADF                                                   | nothing
write:retval=1:when=1                                               | from 1
write:retval=0:when=1                                               | the rest
write:retval=65536:when=1                                           | the rest
write:retval={beyond}:when=1                                        | the rest     | {beyond}
write:error=EAGAIN:when=1 poll,ppoll:error=EINTR:when=1             | whole
write:error=EAGAIN:when=1 poll,ppoll:error=EINTR:when=1..3          | whole
write:error=EAGAIN:when=1..3 poll,ppoll:error=EINTR                 | whole
rt_sigaction:error=EINVAL                                           | whole
write:error=EAGAIN:when=1 poll,ppoll:error=ENOMEM                   | whole
write:error=EAGAIN:when=1 poll,ppoll:error=EINVAL                   | whole
write:error=EAGAIN:when=1..5 poll,ppoll:error=EINVAL                | whole
write:error=EAGAIN:when=1..3 poll,ppoll:retval=1                    | whole
write:error=EINTR:when=1..3 nanosleep,clock_nanosleep:error=EINTR:when=1 | whole
write:error=EINTR nanosleep,clock_nanosleep:error=EPERM             | nothing
write:error=EAGAIN poll,ppoll:retval=1 nanosleep,clock_nanosleep:error=EPERM | nothing
write:error=EAGAIN poll,ppoll:error=EINVAL nanosleep,clock_nanosleep:error=EPERM | nothing
write:error=EINTR:when=1..2 nanosleep,clock_nanosleep:error=EPERM   | the rest
write:error=EINTR:when=1..2 nanosleep,clock_nanosleep:error=EINTR   | the rest
write:error=EAGAIN:when=1..2 poll,ppoll:retval=1 nanosleep,clock_nanosleep:error=EPERM | the rest
write:error=EAGAIN:when=1 poll,ppoll:error=EINVAL nanosleep,clock_nanosleep:error=EPERM | the rest
TABLE

# An interruption after progress counts afresh: a write that takes bytes
# ends the run of interruptions before it, so the one after it is tried
# again at once, as the first of a run is, and needs no pause. strace takes
# one fault per call, so the progress between two interruptions comes from
# a full pipe: the long failure's report, written onto a non-blocking pipe
# of one page that a reader drains slowly. Its first write takes what fits,
# between the interruptions of the second and fourth writes; pauses are
# refused, so a writer that still counted the first interruption would
# drop the rest of the token.
outcome_arguments long-failure
timeout -k 2 20 python3 - "$work/1" "$work/2" strace -f -qq -o /dev/null \
  -e inject=write:error=EINTR:when=2..4+2 -e inject=nanosleep,clock_nanosleep:error=EPERM \
  "$work/p2f-cli" "${args[@]}" <<'PYTHON'
import fcntl, os, subprocess, sys, time
out, err, command = sys.argv[1], sys.argv[2], sys.argv[3:]
read_end, write_end = os.pipe()
fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 4096)
fcntl.fcntl(write_end, fcntl.F_SETFL, fcntl.fcntl(write_end, fcntl.F_GETFL) | os.O_NONBLOCK)
with open(out, "wb") as stdout, open(err, "wb") as stderr:
    child = subprocess.Popen(command, stdout=stdout, stderr=write_end)
    os.close(write_end)
    while piece := os.read(read_end, 4096):
        stderr.write(piece)
        time.sleep(0.002)
sys.exit(child.wait())
PYTHON
got_status=$?
expected="${answer[long-failure]}"
got="$(cat "$work/2"; echo .)"
echo "interrupted after progress: $(stat -c %s "$work/2") of ${#expected} bytes arrived, status $got_status"
arrived=false
if [ "$got_status" -eq 255 ] && [ "${got%.}" == "$expected" ] && [ ! -s "$work/1" ]; then
  arrived=true
fi
expect "an interruption after progress, on a slow pipe of one page: $(stat -c %s "$work/2") of ${#expected} bytes of the report arrived, or other bytes, with status $got_status (wanted 255)" \
  "$arrived"

# A file-size limit ends no process here: a write past it fails as one onto
# a full disk does, and the answer is cut at the limit while the status
# stays. Both streams are files under the limit. Where the kernel refuses to
# set the signal's action, the program blocks the signal instead, which
# ends nothing either.
for faults in none rt_sigaction:error=EPERM; do
  tracer=()
  [ "$faults" == none ] || tracer=(strace -f -qq -o /dev/null -e "inject=$faults")
  for limit in 0 10; do
    for outcome in "${outcomes[@]}"; do
      outcome_arguments "$outcome"
      prlimit --fsize="$limit" "${tracer[@]}" "$work/p2f-cli" "${args[@]}" >"$work/1" 2>"$work/2"
      got_status=$?
      answering="${stream[$outcome]}"
      other=$((3 - answering))
      [ "$got_status" -eq "${status[$outcome]}" ] &&
        [ "$(cat "$work/$answering"; echo .)" == "${answer[$outcome]:0:$limit}." ] &&
        [ ! -s "$work/$other" ]
      expect_status $? "file-size limit of $limit bytes, faults '$faults', outcome $outcome:" \
        "status $got_status, not ${status[$outcome]}, or the streams differ"
    done
  done
done

# A closed answering stream that a write first finds busy: poll() then says
# the descriptor is not open, and the piece is dropped at once, with no
# second write of it, where a writer that took that for room would retry
# (for good, while the writes stay busy). The first write alone is made to
# fail, so that a coverage build's profile, written at exit, is kept.
for outcome in "${outcomes[@]}"; do
  outcome_arguments "$outcome"
  answering="${stream[$outcome]}"
  other=$((3 - answering))
  for faults in write:error=EAGAIN:when=1 write:error=EAGAIN; do
    timeout -k 2 10 strace -f -qq -o "$work/calls" -e trace=write,openat -e "inject=$faults" \
      "$work/p2f-cli" "${args[@]}" >"$work/1" 2>"$work/2" {answering}>&-
    got_status=$?
    # A coverage build writes its profiles at exit onto the lowest free
    # descriptors, which the closed stream's is: the answer's writes are
    # those before the first profile file is opened.
    writes="$(awk -v fd="$answering" '/openat\(.*\.gcda"/ { exit }
      index($0, "write(" fd ",") { n++ } END { print n + 0 }' "$work/calls")"
    [ "$got_status" -eq "${status[$outcome]}" ] && [ ! -s "$work/$other" ] &&
      [ "$writes" -eq "${pieces[$outcome]}" ]
    expect_status $? "closed stream $answering found busy, faults '$faults', outcome $outcome:" \
      "status $got_status, not ${status[$outcome]}, stream $other not empty, or $writes writes onto it"
  done
done

# A reader that has gone, with SIGPIPE ignored or blocked at start: the write
# fails with EPIPE, and the program sets the signal back to its default
# action, raises it and writes once more, which the kernel then answers with
# the signal, so a refused raise changes nothing. Where the kernel refuses
# the signal calls for good, the program cannot end by the signal: it ends
# with its own status instead, without a hang and with nothing on the other
# stream. The program's first signal call, at start, sets the file-size
# signal's action, so the broken pipe's calls come from the second on.
# Python starts the program with SIGPIPE as the row says, and the answering
# stream on a pipe whose reader has closed.
# start   | faults                         | ends by
while IFS='|' read -r start faults ends_by; do
  squeeze start faults ends_by
  [ -n "$start" ] || continue
  for outcome in "${outcomes[@]}"; do
    outcome_arguments "$outcome"
    inject=()
    [ "$faults" == none ] || inject=(-e "inject=$faults")
    timeout -k 2 10 python3 - "$start" "${stream[$outcome]}" strace -f -qq -o /dev/null \
      "${inject[@]}" "$work/p2f-cli" "${args[@]}" <<'PYTHON' >"$work/1" 2>"$work/2"
import os, signal, sys
start, answering, command = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
read_end, write_end = os.pipe()
os.close(read_end)
os.dup2(write_end, answering)
if start == "ignored":
    signal.signal(signal.SIGPIPE, signal.SIG_IGN)
else:
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGPIPE})
os.execvp(command[0], command)
PYTHON
    got_status=$?
    # 128 + SIGPIPE: strace ends itself by the signal that ended the program.
    if [ "$ends_by" == SIGPIPE ]; then wanted=141; else wanted=${status[$outcome]}; fi
    other=$((3 - ${stream[$outcome]}))
    [ "$got_status" -eq "$wanted" ] && [ ! -s "$work/$other" ]
    expect_status $? "reader gone, SIGPIPE $start at start, faults '$faults', outcome $outcome: status $got_status, not $wanted, or stream $other not empty"
  done
done <<'TABLE'
ignored | none                            | SIGPIPE
blocked | none                            | SIGPIPE
ignored | rt_sigaction:error=EINVAL:when=2 | SIGPIPE
blocked | rt_sigaction:error=EINVAL:when=2 | SIGPIPE
ignored | tkill,tgkill:error=EPERM        | SIGPIPE
blocked | tkill,tgkill:error=EPERM        | SIGPIPE
ignored | rt_sigprocmask:error=EINVAL     | SIGPIPE
ignored | rt_sigaction:error=EINVAL       | status
blocked | rt_sigprocmask:error=EINVAL     | status
TABLE

[ "$part" = answers ] || check_pauses
finish
