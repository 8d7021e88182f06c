#!/usr/bin/env bash
# Builds the Debian package, with its checks, as a maintainer of SUITE would:
# in a bare root of that Debian release (mmdebstrap --variant=apt, with git),
# from a clone of the committed HEAD, with nothing installed but what
# `apt-get build-dep` takes from debian/control; then lints the result with
# that release's lintian (lintian --pedantic --display-info) and fails on
# any tag that is not overridden; then tests it as installed: autopkgtest
# installs the package and runs debian/tests against /usr/bin/p2f-cli, and
# the package is purged, which must leave none of its files behind.
# With "mcdc" after the suite, it then installs the development profile of
# debian/control in the same root (tools/setup.sh test) and measures the
# MC/DC of the program's code with that release's clang (tools/mcdc.sh).
# With "architectures ARCH..." there instead, it then installs the same
# profile and checks the programs of those architectures in that root as
# tools/architectures.sh does: for loong64, which only unstable carries,
# "tools/bare-root-package.sh sid architectures loong64".
# With -a ARCH, the package is cross-built for ARCH in the amd64 root
# (dpkg-buildpackage -a ARCH -Pcross,nocheck) and linted there, then
# installed, tested by its autopkgtest and purged in a bare root of ARCH
# (mmdebstrap --arch=ARCH), whose programs run under qemu-user
# (tools/emulation.sh): 17 to 22 minutes for arm64 under qemu 7.2.
# Usage: tools/bare-root-package.sh [-a ARCH] SUITE [mcdc | architectures ARCH...]
#        (as root; CI runs it for trixie with mcdc)
# The roots are made anew each time in a temporary folder and removed after.
set -euo pipefail
usage="usage: tools/bare-root-package.sh [-a ARCH] SUITE [mcdc | architectures ARCH...]"
host=
if [ "${1:-}" = -a ]; then
  host="${2:?$usage}"
  shift 2
fi
suite="${1:?$usage}"
after="${2:-}"
architectures=("${@:3}")
case "$after" in
  '' | mcdc) ;;
  architectures) [ ${#architectures[@]} -gt 0 ] || { echo "$usage" >&2; exit 2; } ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && git rev-parse --show-toplevel)"
[ "$(id -u)" = 0 ] || { echo "bare-root-package: needs root" >&2; exit 2; }
command -v mmdebstrap >/dev/null || {
  apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q mmdebstrap
} >&2

# The roots made (bare_root names each in a variable of its own).
roots=()
root='' foreign=''
remove_roots() {
  local made
  for made in "${roots[@]}"; do
    umount -R "$made" 2>/dev/null || true
    rm -rf "$made"
  done
}
trap remove_roots EXIT
# bare_root VARIABLE MMDEBSTRAP_OPTION...: makes a bare root of the suite
# and names it in VARIABLE.
bare_root() {
  local made
  made="$(mktemp -d /var/tmp/p2f-bare-root.XXXXXX)"
  roots+=("$made")
  mmdebstrap --variant=apt --aptopt='Acquire::Check-Valid-Until "false"' "${@:2}" "$suite" "$made" \
    >"$made.log" 2>&1 || { cat "$made.log" >&2; exit 2; }
  rm -f "$made.log"
  cp /etc/resolv.conf "$made/etc/resolv.conf" 2>/dev/null || true
  printf -v "$1" %s "$made"
}

# in_root ROOT COMMAND: runs COMMAND with bash in the clone, in the root, in
# a private mount and PID namespace.
in_root() {
  # shellcheck disable=SC2016 # the inner script's own arguments, expanded in the namespace
  unshare --mount --pid --fork --kill-child bash -c '
    root=$1
    mount -t proc proc "$root/proc" && mount -t sysfs sys "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/tmp"
    exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      /bin/bash -c "cd /root/p2f-cli && $2"' _ "$1" "$2"
}

echo "== bare root of $suite"
bare_root root --include=git,ca-certificates
git clone -q "$top" "$root/root/p2f-cli"

if [ -n "$host" ]; then
  # What a maintainer types for a cross build, then what a user of ARCH
  # meets (tools/maintainer-steps.sh).
  in_root "$root" "bash tools/maintainer-steps.sh build $host"
  "$top/tools/emulation.sh" "$host"
  echo "== bare root of $suite for $host (under qemu-user: a few minutes)"
  bare_root foreign "--arch=$host" --include=ca-certificates
  cp -a "$root/root/p2f-cli" "$foreign/root/"
  cp "$root/root/"p2f-cli_* "$foreign/root/"
  in_root "$foreign" "bash tools/maintainer-steps.sh installed"
else
  # What a maintainer types (tools/maintainer-steps.sh).
  in_root "$root" "bash tools/maintainer-steps.sh"
fi
development="tools/setup.sh test >/tmp/setup.log 2>&1 || { cat /tmp/setup.log; exit 1; }"
if [ "$after" == mcdc ]; then
  echo "== MC/DC with $suite's clang (the development profile installed first: a few minutes)"
  in_root "$root" "$development; tools/mcdc.sh"
elif [ "$after" == architectures ]; then
  echo "== ${architectures[*]} in $suite (the development profile installed first: a few minutes)"
  in_root "$root" "$development; tools/architectures.sh ${architectures[*]}"
fi
echo "bare-root-package: done in $((SECONDS / 60)) min $((SECONDS % 60)) s"
