#!/usr/bin/env bash
# Installs the Debian packages that the project needs and the machine lacks:
# the one list, used by ./run, ./run-tests and .ci/run.
#
# Usage: tools/setup.sh run    what building and running the program needs
#        tools/setup.sh test   that, and what every test and check needs
#
# As root it installs what is missing with apt-get (after apt-get update);
# otherwise it stops and names the command to run. Its own output goes to
# standard error, so that ./run keeps the program's streams clean.
set -euo pipefail
exec 3>&1 1>&2

# The shipped program: g++ with libc++'s headers, lld, musl.
run_packages=(cmake ninja-build g++ lld libc++-14-dev musl-tools musl-dev)
# The glibc builds and their tests, the sanitizers and fuzzers, lint, the
# printable-character table, the Debian package, the shell and fault checks,
# the benchmarks.
test_packages=(
  "${run_packages[@]}"
  clang gcc libgtest-dev libbenchmark-dev libicu-dev libclang-rt-14-dev
  clang-format clang-tidy python3 git unicode-data
  valgrind strace procps groff-base mandoc zsh tmux
  dpkg-dev debhelper fakeroot lintian file binutils
)

case "${1:-}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *)
    echo "usage: tools/setup.sh run|test"
    exit 2
    ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: these Debian packages are missing: ${missing[*]}"
  echo "setup: install them with:"
  echo "  sudo apt-get update && sudo apt-get install --no-install-recommends ${missing[*]}"
  exit 1
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
