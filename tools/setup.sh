#!/usr/bin/env bash
# Installs what the project needs and the machine lacks, from the one list:
# the Build-Depends of debian/control, with its build profiles.
#
# Usage: tools/setup.sh run    what building and running the program needs
#        tools/setup.sh test   that, and what every test and check needs
#        tools/setup.sh cross ARCH
#                              what building the program for the Debian
#                              architecture ARCH (arm64, i386, s390x, ...)
#                              needs, on this machine
#        tools/setup.sh suites ARCH
#                              that, and the libraries of ARCH that its test
#                              suites link (run after "test", which brings
#                              what runs on this machine, qemu among it)
#
# As root it runs apt-get update and apt-get build-dep on the project's top
# folder, each waiting for the locks of another apt (tools/apt.sh); otherwise
# it changes nothing and prints the command to run. Its own
# output goes to standard error, so that ./run keeps the program's streams
# clean.
set -euo pipefail
exec 3>&1 1>&2
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=tools/apt.sh
source "$root/tools/apt.sh"

host=()
case "${1:-}" in
  # Without the checks of the package build.
  run) profiles=nocheck ;;
  # The checks of the package build, and those of development.
  test) profiles=pkg.p2f-cli.dev ;;
  # For another architecture, the package build's cross profile; the checks
  # run on this machine, with what "test" installs.
  cross | suites)
    [ $# -eq 2 ] || { echo "usage: tools/setup.sh $1 ARCH"; exit 2; }
    host=(-a "$2")
    profiles=cross,nocheck
    [ "$1" = cross ] || profiles=$profiles,pkg.p2f-cli.cross-suites
    ;;
  *)
    echo "usage: tools/setup.sh run|test|cross ARCH|suites ARCH"
    exit 2
    ;;
esac

# Nothing to do when every build dependency of these profiles is there
# (dpkg-checkbuilddeps comes with dpkg-dev, which a bare machine lacks).
if command -v dpkg-checkbuilddeps >/dev/null &&
  dpkg-checkbuilddeps "${host[@]}" -P"$profiles" "$root/debian/control" 2>/dev/null; then
  exit 0
fi

command=(apt-get build-dep -y --no-install-recommends "${host[@]}" -P "$profiles" "$root")
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: the packages that debian/control names for '$*' are not all installed."
  echo "setup: install them with:"
  echo "  ${host[*]:+sudo dpkg --add-architecture $2 && }sudo apt-get update && sudo ${command[*]}"
  exit 1
fi
echo "setup: installing what debian/control names for '$*'"
export DEBIAN_FRONTEND=noninteractive
# Another architecture's packages come from the same mirrors once dpkg
# takes them.
if [ ${#host[@]} -gt 0 ] && [ "$2" != "$(dpkg --print-architecture)" ] &&
  ! dpkg --print-foreign-architectures | grep -qx "$2"; then
  dpkg --add-architecture "$2"
fi
apt_get update -q
apt_get "${command[@]:1}"
