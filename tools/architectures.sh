#!/usr/bin/env bash
# Builds the shipped program for other Debian architectures and checks each
# as this machine runs it: i386 as it is, on an amd64 kernel; the others
# under qemu-user (tools/emulation.sh registers it).
#
# Usage: tools/architectures.sh [ARCH...]
#   ARCH: arm64, armel, armhf, i386, ppc64el, riscv64, s390x (default: all of
#   them; one that the release does not build musl for, riscv64 on Debian
#   12, is skipped with a line that says so).
#
# For each: the cross toolchain and musl for it (tools/setup.sh cross ARCH),
# the program in build/release-ARCH (cmake/musl-static-pie.cmake, told the
# target as a package build tells it), then
# - its hardening (tests/hardening_check.sh; the running program's pages are
#   read only where it runs natively);
# - every outcome of tests/expected/outcomes.tsv, the lines the autopkgtest
#   runs, byte for byte on both streams, with its exit status;
# - 2,000 drawn command lines answered byte for byte as amd64's program
#   (build/release) answers them (tests/same_answers_check.py);
# and last, the size, relocations and instruction counts of each beside
# amd64's (bench/architectures.py --check).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
[ $# -gt 0 ] || set -- arm64 armel armhf i386 ppc64el riscv64 s390x
# shellcheck source=tests/support/report.sh
source tests/support/report.sh
# shellcheck source=tests/support/outcomes.sh
source tests/support/outcomes.sh
load_outcomes tests/expected

[ -x build/release/p2f-cli ] || cmake --workflow --preset release >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
built=()
for arch in "$@"; do
  echo "== $arch"
  # apt's own lines only when the set-up fails.
  if ! tools/setup.sh cross "$arch" >"$work/setup.log" 2>&1; then
    if ! apt-cache show "musl-dev:$arch" >/dev/null 2>&1; then
      echo "architectures: $arch skipped: this release has no musl-dev for it"
      continue
    fi
    cat "$work/setup.log"
    fail "architectures: $arch: its cross toolchain cannot be installed"
    continue
  fi
  tools/emulation.sh "$arch" || { fail "architectures: $arch programs cannot run here"; continue; }
  build="build/release-$arch"
  (
    for name in ARCH MULTIARCH GNU_TYPE; do
      export "DEB_HOST_$name=$(dpkg-architecture -a"$arch" -qDEB_HOST_$name 2>/dev/null)"
    done
    cmake -S . -B "$build" -G Ninja --no-warn-unused-cli --toolchain cmake/musl-static-pie.cmake -DCMAKE_BUILD_TYPE=Release \
      >"$work/configure.log" && cmake --build "$build" >"$work/build.log"
  ) || {
    cat "$work/configure.log" "$work/build.log" 2>/dev/null
    fail "architectures: $arch: the program does not build"
    continue
  }
  built+=("$arch")
  scope=--file-only
  [ "$arch" != i386 ] || scope=
  if bash tests/hardening_check.sh $scope "$build/p2f-cli"; then pass; else fail "architectures: $arch: hardening"; fi
  failed_before=$failures
  check_outcomes "$build/p2f-cli" "$arch" "$work" >"$work/outcomes.log"
  if [ "$failures" -eq "$failed_before" ]; then
    pass
    echo "$arch: all ${#outcomes[@]} outcomes as on amd64"
  else
    grep -v '^ok: ' "$work/outcomes.log"
  fi
  if python3 tests/same_answers_check.py build/release/p2f-cli "$build/p2f-cli"; then
    pass
  else
    fail "architectures: $arch answers otherwise than amd64"
  fi
done

if [ ${#built[@]} -gt 0 ]; then
  if python3 bench/architectures.py --check amd64 "${built[@]}"; then
    pass
  else
    fail "architectures: a program maps more than its bound"
  fi
fi
finish
