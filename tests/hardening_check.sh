#!/usr/bin/env bash
# Checks the program's hardening, in the file and in the running process, on
# each architecture that it is built for:
# - a static PIE: of ELF type DYN, with no program interpreter;
# - on x86-64, no dynamic relocation at all: nothing in the program's data
#   is patched at start, so no page of it needs sealing afterwards. On the
#   other architectures musl's own code reaches a dozen of its globals
#   through the GOT, which its start-up fills in: there only relative
#   relocations, and only into the writable data (.got, ppc64el's .toc,
#   .data);
# - a non-executable stack, no segment both writable and executable, and the
#   read-only data in a segment that is not executable;
# - the stack protector in the program's own code: functions of its own
#   (not the C library's, whose signal calls and abort read the canary in
#   any build) read it, in the form of the architecture that
#   tools/architectures.tsv gives (an offset from the thread pointer, or the
#   global __stack_chk_guard); where the guard's address comes from a pool
#   of constants that objdump does not name, they call
#   __stack_chk_fail, which only the canary's check calls. This needs the
#   symbol table, which the build keeps and the package moves into its debug
#   file;
# - while the program writes its answer, no page of it is both writable and
#   executable, and its stack is not executable (not with --file-only: a
#   program of another architecture runs under qemu, whose own pages strace
#   and /proc would show).
# PROGRAM is p2f-cli or its completion engine, built alike.
# Usage: hardening_check.sh [--file-only] PROGRAM [SYMBOLS]
# SYMBOLS: the debug file of a stripped PROGRAM (default: PROGRAM itself).
set -u
file_only=false
if [ "${1:-}" = --file-only ]; then
  file_only=true
  shift
fi
program="$1"
symbols="${2:-$1}"
# shellcheck source=tools/report.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tools/report.sh"
require_tools hardening readelf nm

# The architecture's disassembler, the form of the canary's read and the
# name its relative relocations go by, from the table of architectures: of
# the rows whose machine the program's is, the first whose disassembler is
# here (the cross toolchain's, or the build machine's own for a program it
# runs natively; either ARM toolchain disassembles both ARM architectures'
# programs).
# shellcheck source=tools/architecture_table.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tools/architecture_table.sh"
machine="$(readelf -h "$program" | sed -n 's/^ *Machine: *//p')"
objdump='' canary='' relocation='' wanted=''
for arch in $(all_architectures); do
  [[ "$machine" == *"$(architecture_field "$arch" machine)"* ]] || continue
  candidates=("$(architecture_field "$arch" gnu_type)-objdump")
  [ "$(architecture_field "$arch" tested)" != native ] || candidates+=(objdump)
  wanted=${wanted:-${candidates[0]}}
  for tool in "${candidates[@]}"; do
    if [ -z "$objdump" ] && command -v "$tool" >/dev/null; then
      objdump=$tool
      canary="$(architecture_field "$arch" canary)"
      relocation="$(architecture_field "$arch" relative)"
    fi
  done
done
[ -n "$wanted" ] || { echo "hardening: no architecture of tools/architectures.tsv has machine '$machine'"; exit 1; }
[ -n "$objdump" ] || require_tools hardening "$wanted"
require_tools hardening "$objdump"
"$file_only" || require_tools hardening strace pgrep

headers="$(readelf -lW "$program")"
type="$(readelf -h "$program" | awk '/Type:/ {print $2}')"
expect "hardening: of ELF type $type, not a position-independent program" [ "$type" == DYN ]
! grep -q INTERP <<<"$headers"
expect_status $? "hardening: the program asks for a program interpreter"
relocations="$(readelf -rW "$program")"
if [ "$relocation" = - ]; then
  grep -q 'There are no relocations in this file' <<<"$relocations"
  expect_status $? "hardening: the program has dynamic relocations:
$relocations"
else
  # Each relocated place lies in a section that is there to be written
  # (of those the program loads: the others have no address).
  sections="$(readelf -SW "$program" | grep '^ *\[ *[0-9]' | sed 's/^ *\[ *[0-9]*\]//' |
    awk '$3 ~ /^[0-9a-f]+$/ && $3 !~ /^0+$/ {print $1, $3, $5}')"
  odd=""
  while read -r offset _ type _; do
    place=""
    while read -r name start size; do
      if ((0x$offset >= 0x$start && 0x$offset < 0x$start + 0x$size)); then place=$name; fi
    done <<<"$sections"
    if [ "$type" != "$relocation" ] || ! [[ "$place" =~ ^\.(got|toc|data)$ ]]; then
      odd+="$offset $type (in ${place:-no section})"$'\n'
    fi
  done < <(grep -E '^[0-9a-f]+ ' <<<"$relocations")
  expect "hardening: relocations other than relative ones into .got, .toc or .data:
$odd" [ -z "$odd" ]
  echo "hardening: $(grep -c "$relocation" <<<"$relocations") relative relocations ($machine), all into .got, .toc or .data"
fi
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
expect "hardening: the read-only data is not in a segment that is only readable ('$rodata_flags')" \
  [ "$rodata_flags" == R ]
# Each canary read is put down to the function that holds it: the one that
# starts last at or before its address, by the symbols of the program or of
# its debug file (addresses as sixteen hex digits, so that they sort).
functions="$(nm -C --defined-only "$symbols" 2>/dev/null | awk '$2 ~ /^[tTwW]$/ {
  address = $1; $1 = ""; $2 = ""; sub(/^  */, ""); print substr("0000000000000000" address, length(address) + 1) " F " $0}')"
expect "hardening: no symbols in $symbols, so the program's own functions cannot be told apart" \
  [ -n "$functions" ]
reads="$("$objdump" -d --no-show-raw-insn "$program" | awk -v form="$canary" '
  index($0, form) {sub(":", "", $1); print $1}' |
  while read -r address; do printf '%016x R\n' "0x$address"; done)"
guarded="$(printf '%s\n%s\n' "$functions" "$reads" | sort | awk '
  $2 == "F" {name = $0; sub(/^[0-9a-f]+ F /, "", name)}
  $2 == "R" {print name}' | sort -u)"
grep -Eq '^(p2f::|main$)' <<<"$guarded"
expect_status $? "hardening: none of the program's own functions reads the stack protector's canary; those that do:
$guarded"

# On arm64, what -mbranch-protection=standard (Debian 13's hardening=+all)
# gives, reported and not checked, since it depends on the build's flags:
# return addresses signed in the program's own functions, and BTI only if
# every linked object was marked for it.
if [ "$machine" = AArch64 ]; then
  signing="$("$objdump" -d --no-show-raw-insn "$program" | awk '
    /^[0-9a-f]+ <.*>:$/ {own = ($2 ~ /^<(_ZN3p2f|main>)/)}
    own && $2 == "paciasp" {n++} END {print n + 0}')"
  if readelf -n "$program" | grep -q 'AArch64 feature:.*BTI'; then bti=marked; else bti="not marked"; fi
  echo "hardening: return addresses signed (paciasp) in $signing of the program's own functions; BTI $bti"
fi

if "$file_only"; then
  finish
  exit
fi

# Holds the program at its write for a moment and reads its mappings.
real="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"
# (The completion engine answers a request on its standard input, which
# p2f-cli does not read.)
printf 'zsh\0p2f\0\0' | strace -qq -o /dev/null -e inject=write:delay_enter=1500000 "$real" p2f >/dev/null &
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
