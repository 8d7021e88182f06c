#!/usr/bin/env bash
# Installs what the project needs and the machine lacks, from the one list:
# the Build-Depends of debian/control, with its build profiles.
#
# Usage: tools/setup.sh run    what building and running the program needs
#        tools/setup.sh test   that, and what every test and check needs
#
# As root it runs apt-get update and apt-get build-dep on the project's top
# folder; otherwise it changes nothing and prints the command to run. Its own
# output goes to standard error, so that ./run keeps the program's streams
# clean.
set -euo pipefail
exec 3>&1 1>&2
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

case "${1:-}" in
  # Without the checks of the package build.
  run) profiles=nocheck ;;
  # The checks of the package build, and those of development.
  test) profiles=pkg.p2f-cli.dev ;;
  *)
    echo "usage: tools/setup.sh run|test"
    exit 2
    ;;
esac

# Nothing to do when every build dependency of these profiles is there
# (dpkg-checkbuilddeps comes with dpkg-dev, which a bare machine lacks).
if command -v dpkg-checkbuilddeps >/dev/null &&
  dpkg-checkbuilddeps -P"$profiles" "$root/debian/control" 2>/dev/null; then
  exit 0
fi

command=(apt-get build-dep -y --no-install-recommends -P "$profiles" "$root")
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: the packages that debian/control names for '$1' are not all installed."
  echo "setup: install them with:"
  echo "  sudo apt-get update && sudo ${command[*]}"
  exit 1
fi
echo "setup: installing what debian/control names for '$1'"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
"${command[@]}"
