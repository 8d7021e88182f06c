#!/usr/bin/env bash
# Checks the program's hardening, in the file and in the running process:
# no program interpreter (static), a non-executable stack, RELRO and
# BIND_NOW in the file; while the program writes its answer, its RELRO pages
# are read-only, no page of it is both writable and executable, and the stack
# is not executable.
# Usage: hardening_check.sh PROGRAM
set -u
program="$1"
source "$(dirname "${BASH_SOURCE[0]}")/support/report.sh"
require_tools hardening readelf strace pgrep

headers="$(readelf -lW "$program")"
type="$(readelf -h "$program" | awk '/Type:/ {print $2}')"
! grep -q INTERP <<<"$headers"
expect_status $? "hardening: the program asks for a program interpreter"
grep -Eq 'GNU_STACK +(0x[0-9a-f]+ +){5}RW ' <<<"$headers"
expect_status $? "hardening: the stack is not marked non-executable"
relro="$(awk '$1 == "GNU_RELRO" {print $3, $6}' <<<"$headers")"
[ -n "$relro" ]
expect_status $? "hardening: no RELRO segment"
readelf -dW "$program" 2>/dev/null | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || [ "$type" == EXEC ]
expect_status $? "hardening: a position-independent program without BIND_NOW"

# Holds the program at its write for a moment and reads its mappings.
real="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
strace -qq -o /dev/null -e inject=write:delay_enter=1500000 "$real" p2f >/dev/null &
tracer=$!
maps=""
for _ in $(seq 1 50); do
  sleep 0.02
  child="$(pgrep -P "$tracer" | head -n 1)"
  if [ -n "$child" ] && grep -q "$real" "/proc/$child/maps" 2>/dev/null; then
    maps="$(cat "/proc/$child/maps")"
    break
  fi
done
wait "$tracer"
[ -n "$maps" ]
expect_status $? "hardening: could not read the running program's mappings"
if [ -n "$maps" ]; then
  own="$(grep -F "$real" <<<"$maps")"
  ! awk '{print $2}' <<<"$own" | grep -q 'w.x'
  expect_status $? "hardening: a page of the program is writable and executable:
$own"
  ! grep '\[stack\]' <<<"$maps" | awk '{print $2}' | grep -q x
  expect_status $? "hardening: the stack is executable"
  if [ -n "$relro" ]; then
    read -r relro_start relro_size <<<"$relro"
    base=$((16#$(head -n 1 <<<"$own" | cut -d- -f1)))
    [ "$type" == EXEC ] && base=0
    # The whole pages of the region: the linker ends it on a page boundary.
    first=$(((base + relro_start) & ~4095))
    last=$(((base + relro_start + relro_size) & ~4095))
    sealed=1
    while read -r range perms _; do
      start=$((16#${range%-*}))
      end=$((16#${range#*-}))
      if [ "$start" -lt "$last" ] && [ "$end" -gt "$first" ] && [ "${perms:1:1}" == w ]; then
        sealed=0
      fi
    done <<<"$own"
    [ "$sealed" -eq 1 ]
    expect_status $? "hardening: the RELRO pages are writable while the program runs:
$own"
  fi
fi
finish
