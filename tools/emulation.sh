#!/usr/bin/env bash
# Makes this machine's kernel run the programs of other Debian architectures
# under qemu-user, so that a program built for one runs when it is started
# as any other (a test that starts it, a shell, autopkgtest in a root of
# that architecture), and checks the emulator before it is trusted.
#
# Usage: tools/emulation.sh ARCH...   (an architecture of
#                                      tools/architectures.tsv; those it
#                                      tests natively run on an amd64
#                                      kernel as they are)
#        tools/emulation.sh --trust ARCH PROGRAM
#                                     (before PROGRAM, this tree's program
#                                     built for ARCH, is judged)
#
# binfmt_misc takes the emulator: as root this mounts it where it is not
# mounted yet, and registers qemu-user-static's own entry
# (/usr/lib/binfmt.d/qemu-NAME.conf, from qemu-user-binfmt in Debian 13 and
# later) for each architecture that the kernel does not know yet. Its flags
# keep argv[0] (P), which the program's name comes from, and open the
# emulator once, at registration (F), so that it also runs in a root of
# another architecture, where the path does not exist.
#
# An entry that is there already may be another release's emulator: the
# host of a root registered it, and its F flag keeps the host's file; an
# older qemu may lack instructions that this release's compiler emits. So
# before a program of another architecture is judged, --trust starts it as
# the kernel does, on a command line whose answer the table of outcomes
# gives. Where it answers otherwise and this release's own qemu, started
# directly, gives the answer, the entry is in the way: --trust names it and
# fails, and leaves the entry as it is.
# Exit status: 0 when every ARCH runs (with --trust: when PROGRAM gives the
# answer), 1 when one cannot (the line says why: no qemu-user-static, no
# root, no binfmt_misc in this kernel, an entry in the way), 2 for a wrong
# use.
set -euo pipefail
[ $# -gt 0 ] || { sed -n '7,13p' "$0" >&2; exit 2; }
folder=/proc/sys/fs/binfmt_misc
exit_status=0
cannot() {
  echo "emulation: $1 programs cannot run here: $2"
  exit_status=1
}
# qemu's names, and which architectures an amd64 kernel runs as they are,
# come from the table of architectures.
# shellcheck source=tools/architecture_table.sh
source "$(dirname "${BASH_SOURCE[0]}")/architecture_table.sh"

if [ "$1" = --trust ]; then
  [ $# -eq 3 ] || { sed -n '7,13p' "$0" >&2; exit 2; }
  arch=$2
  program=$3
  name="$(architecture_field "$arch" qemu)" || exit 2
  # answered COMMAND...: whether COMMAND gives the known answer.
  answered() {
    "$(dirname "${BASH_SOURCE[0]}")/../tests/outcomes_check.sh" --outcome parsed-short-option \
      "$arch" "$@" >/dev/null
  }
  answered "$program" && exit 0
  [ "$(architecture_field "$arch" tested)" != native ] ||
    { echo "emulation: $program ($arch) does not give the known answer, natively"; exit 1; }
  own=""
  for candidate in "qemu-$name-static" "qemu-$name"; do
    [ -n "$own" ] || own="$(command -v "$candidate" || true)"
  done
  if [ -n "$own" ] && answered "$own" -0 "$program" "$program"; then
    echo "emulation: $arch programs cannot be trusted here: binfmt_misc's entry qemu-$name" \
      "(interpreter $(sed -n 's/^interpreter //p' "$folder/qemu-$name" 2>/dev/null)," \
      "flags $(sed -n 's/^flags: //p' "$folder/qemu-$name" 2>/dev/null)) does not run $program as" \
      "this release's qemu ($own) does: an emulator registered before, of another release?" \
      "Remove the entry (as root: echo -1 >$folder/qemu-$name) and run again."
  else
    [ -n "$own" ] || own="this release's qemu, which is not installed"
    echo "emulation: $program ($arch) does not give the known answer, under binfmt_misc's entry" \
      "qemu-$name nor under $own"
  fi
  exit 1
fi
for arch in "$@"; do
  name="$(architecture_field "$arch" qemu)" || exit 2
  if [ "$(architecture_field "$arch" tested)" = native ]; then
    [ "$(dpkg --print-architecture)" = amd64 ] || [ "$arch" = "$(dpkg --print-architecture)" ] ||
      cannot "$arch" "only an amd64 kernel runs them without an emulator"
    continue
  fi
  if [ -f "$folder/qemu-$name" ] && grep -qx enabled "$folder/qemu-$name"; then
    continue
  fi
  entry=/usr/lib/binfmt.d/qemu-$name.conf
  if [ ! -f "$entry" ]; then
    cannot "$arch" "$entry is missing; install the Debian package qemu-user-static"
    continue
  fi
  if [ "$(id -u)" -ne 0 ]; then
    cannot "$arch" "binfmt_misc has no qemu-$name entry, and only root can register it"
    continue
  fi
  if [ ! -f "$folder/register" ]; then
    if ! command -v mount >/dev/null; then
      cannot "$arch" "binfmt_misc is not mounted, and mount is missing (the Debian package mount)"
      continue
    fi
    if ! mount -t binfmt_misc binfmt_misc "$folder" 2>/dev/null; then
      cannot "$arch" "this kernel has no binfmt_misc to mount on $folder"
      continue
    fi
  fi
  if [ -f "$folder/qemu-$name" ]; then
    # There, but switched off.
    echo 1 >"$folder/qemu-$name"
  elif ! grep -v '^#' "$entry" >"$folder/register" 2>/dev/null &&
    ! grep -qx enabled "$folder/qemu-$name" 2>/dev/null; then
    # (Unless another run registered the same entry meanwhile.)
    cannot "$arch" "binfmt_misc refused the entry of $entry"
    continue
  fi
  echo "emulation: $arch programs run under $(sed -n 's/^interpreter //p' "$folder/qemu-$name")" \
    "(binfmt_misc entry qemu-$name, flags $(sed -n 's/^flags: //p' "$folder/qemu-$name"))"
done
exit "$exit_status"
