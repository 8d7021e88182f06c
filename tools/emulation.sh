#!/usr/bin/env bash
# Makes this machine's kernel run the programs of other Debian architectures
# under qemu-user, so that a program built for one runs when it is started
# as any other (a test that starts it, a shell, autopkgtest in a root of
# that architecture).
#
# Usage: tools/emulation.sh ARCH...   (an architecture of
#                                      tools/architectures.tsv; those it
#                                      tests natively run on an amd64
#                                      kernel as they are)
#
# binfmt_misc takes the emulator: as root this mounts it where it is not
# mounted yet, and registers qemu-user-static's own entry
# (/usr/lib/binfmt.d/qemu-NAME.conf, from qemu-user-binfmt in Debian 13 and
# later) for each architecture that the kernel
# does not know yet. Its flags keep argv[0] (P), which the program's name
# comes from, and open the emulator once, at registration (F), so that it
# also runs in a root of another architecture, where the path does not
# exist.
# Exit status: 0 when every ARCH runs, 1 when one cannot (the line says
# why: no qemu-user-static, no root, no binfmt_misc in this kernel), 2 for
# a wrong use.
set -euo pipefail
[ $# -gt 0 ] || { sed -n '7,10p' "$0" >&2; exit 2; }
folder=/proc/sys/fs/binfmt_misc
status=0
cannot() {
  echo "emulation: $1 programs cannot run here: $2"
  status=1
}
# qemu's names, and which architectures an amd64 kernel runs as they are,
# come from the table of architectures.
# shellcheck source=tests/support/architectures.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/architectures.sh"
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
exit "$status"
