#!/usr/bin/env bash
# Checks the program's hardening, in the file and in the running process:
# - a static PIE: of ELF type DYN, with no program interpreter;
# - no dynamic relocation at all: nothing in the program's data is patched
#   at start, so no page of it needs sealing afterwards;
# - a non-executable stack, no segment both writable and executable, and the
#   read-only data in a segment that is not executable;
# - the stack protector in the program's own code: functions of its own
#   (not the C library's, whose signal calls and abort read the canary in
#   any build) read it (%fs:0x28); this needs the symbol table, which the
#   build keeps and the package moves into its debug file;
# - while the program writes its answer, no page of it is both writable and
#   executable, and its stack is not executable.
# Usage: hardening_check.sh PROGRAM [SYMBOLS]
# SYMBOLS: the debug file of a stripped PROGRAM (default: PROGRAM itself).
set -u
program="$1"
symbols="${2:-$1}"
source "$(dirname "${BASH_SOURCE[0]}")/support/report.sh"
require_tools hardening readelf objdump nm strace pgrep

headers="$(readelf -lW "$program")"
type="$(readelf -h "$program" | awk '/Type:/ {print $2}')"
[ "$type" == DYN ]
expect_status $? "hardening: of ELF type $type, not a position-independent program"
! grep -q INTERP <<<"$headers"
expect_status $? "hardening: the program asks for a program interpreter"
relocations="$(readelf -rW "$program")"
grep -q 'There are no relocations in this file' <<<"$relocations"
expect_status $? "hardening: the program has dynamic relocations:
$relocations"
grep -Eq 'GNU_STACK +(0x[0-9a-f]+ +){5}RW ' <<<"$headers"
expect_status $? "hardening: the stack is not marked non-executable"
! awk '$1 == "LOAD" {print $7 $8}' <<<"$headers" | grep -q 'WE'
expect_status $? "hardening: a segment is writable and executable:
$headers"
# The flags of the segment that holds .rodata, found by its number in the
# section mapping.
rodata_flags="$(awk '
  /^Program Headers:/ {h = 1; next}
  h && /^ +[A-Z_]+ +0x/ {f = ""; for (i = 7; i < NF; i++) f = f $i; flags[n++] = f}
  /Section to Segment mapping/ {h = 0; m = 1}
  m && / \.rodata( |$)/ {print flags[$1 + 0]; exit}' <<<"$headers")"
[ "$rodata_flags" == R ]
expect_status $? "hardening: the read-only data is not in a segment that is only readable ('$rodata_flags')"
# Each canary read is put down to the function that holds it: the one that
# starts last at or before its address, by the symbols of the program or of
# its debug file (addresses as sixteen hex digits, so that they sort).
functions="$(nm -C --defined-only "$symbols" 2>/dev/null | awk '$2 ~ /^[tTwW]$/ {
  address = $1; $1 = ""; $2 = ""; sub(/^  */, ""); print address " F " $0}')"
[ -n "$functions" ]
expect_status $? "hardening: no symbols in $symbols, so the program's own functions cannot be told apart"
reads="$(objdump -d --no-show-raw-insn "$program" | awk '/%fs:0x28/ {sub(":", "", $1); print $1}' |
  while read -r address; do printf '%016x R\n' "0x$address"; done)"
guarded="$(printf '%s\n%s\n' "$functions" "$reads" | sort | awk '
  $2 == "F" {name = $0; sub(/^[0-9a-f]+ F /, "", name)}
  $2 == "R" {print name}' | sort -u)"
grep -Eq '^(p2f::|main$)' <<<"$guarded"
expect_status $? "hardening: none of the program's own functions reads the stack protector's canary; those that do:
$guarded"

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
fi
finish
