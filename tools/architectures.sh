#!/usr/bin/env bash
# Builds the shipped program for other Debian architectures and checks each
# as this machine runs it: i386 as it is, on an amd64 kernel; the others
# under qemu-user (tools/emulation.sh registers it).
#
# Usage: tools/architectures.sh [--answered | ARCH...]
#   ARCH: an architecture of tools/architectures.tsv (default: every one but
#   amd64); --answered: those that the table tests by their answers alone
#   (the others have suites of their own in ./run-tests). One that the
#   table says this release does not carry is skipped with a line that says
#   so; one that it carries must build.
#
# For each: the cross toolchain and musl for it (tools/setup.sh cross ARCH),
# the program in build/release-ARCH (cmake/musl-static-pie.cmake, told the
# target as a package build tells it), the emulator that runs it
# (tools/emulation.sh --trust), then
# - its hardening (tests/hardening_check.sh; the running program's pages are
#   read only where it runs natively);
# - every outcome of tests/expected/outcomes.tsv, the lines the autopkgtest
#   runs, byte for byte on both streams, with its exit status;
# - 2,000 drawn command lines answered byte for byte as amd64's program
#   (build/release) answers them (tests/same_answers_check.py);
# - the completion engine, hardened alike, answering requests of each shell
#   as amd64's does;
# and last, the size, relocations and instruction counts of each beside
# amd64's (bench/architectures.py --check).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
# shellcheck source=tools/report.sh
source tools/report.sh
# shellcheck source=tools/architecture_table.sh
source tools/architecture_table.sh
if [ "${1:-}" = --answered ]; then
  mapfile -t chosen < <(architectures_where tested answers)
  set -- "${chosen[@]}"
elif [ $# -eq 0 ]; then
  mapfile -t chosen < <(all_architectures | grep -vx amd64)
  set -- "${chosen[@]}"
fi
# This machine's release, by the table's names (testing and unstable both
# say "NAME/sid").
case "$(cat /etc/debian_version 2>/dev/null)" in
  12.*) release=bookworm ;;
  13.*) release=trixie ;;
  */sid) release=sid ;;
  *) release='' ;;
esac

[ -x build/release/p2f-cli ] || cmake --workflow --preset release >/dev/null
# The words of the schema, for the drawn lines: a tool of the build machine.
schema_words=build/schema-words
{ cmake -S . -B "$schema_words" -G Ninja -DCMAKE_BUILD_TYPE=Release -DP2F_SUITE=OFF &&
  cmake --build "$schema_words" --target p2f-schema-words; } >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
built=()
for arch in "$@"; do
  echo "== $arch"
  releases="$(architecture_field "$arch" releases)" || { fail "architectures: $arch is not in the table"; continue; }
  if [ -n "$release" ] && [[ ",$releases," != *",$release,"* ]]; then
    echo "architectures: $arch skipped: tools/architectures.tsv says $release does not carry it ($releases do)"
    continue
  fi
  # apt's own lines only when the set-up fails.
  if ! tools/setup.sh cross "$arch" >"$work/setup.log" 2>&1; then
    cat "$work/setup.log"
    fail "architectures: $arch: its cross toolchain and musl-dev cannot be installed, though" \
      "tools/architectures.tsv says ${release:-this release} carries them"
    continue
  fi
  tools/emulation.sh "$arch" || { fail "architectures: $arch programs cannot run here"; continue; }
  build="build/release-$arch"
  (
    export DEB_HOST_ARCH="$arch"
    cmake -S . -B "$build" -G Ninja --no-warn-unused-cli --toolchain cmake/musl-static-pie.cmake -DCMAKE_BUILD_TYPE=Release \
      >"$work/configure.log" && cmake --build "$build" >"$work/build.log"
  ) || {
    cat "$work/configure.log" "$work/build.log" 2>/dev/null
    fail "architectures: $arch: the program does not build"
    continue
  }
  built+=("$arch")
  # The emulator is checked before it judges.
  tools/emulation.sh --trust "$arch" "$build/p2f-cli" || { fail "architectures: $arch cannot be judged here"; continue; }
  # The running program's pages are read where it runs natively.
  scope=(--file-only)
  [ "$(architecture_field "$arch" tested)" != native ] || scope=()
  for binary in p2f-cli p2f-cli-complete; do
    if bash tests/hardening_check.sh "${scope[@]}" "$build/$binary"; then pass; else fail "architectures: $arch: hardening of $binary"; fi
  done
  if tests/outcomes_check.sh "$arch" "$build/p2f-cli" >"$work/outcomes.log"; then
    pass
    echo "$arch: every outcome as on amd64 ($(tail -n 1 "$work/outcomes.log"))"
  else
    grep -v '^ok: ' "$work/outcomes.log"
    fail "architectures: $arch answers an outcome otherwise than amd64"
  fi
  if python3 tests/same_answers_check.py "$schema_words/p2f-schema-words" build/release/p2f-cli "$build/p2f-cli"; then
    pass
  else
    fail "architectures: $arch answers otherwise than amd64"
  fi
  differs=""
  for request in 'bash\0 \t\n=\0t\0p2f-cli p2f -h=t\0' "bash\\0 \\0\\0p2f-cli x \$'\\\\x2dh' \\0" \
    'zsh\0p2f\0-\0' 'fish\0\0' 'tcsh\0'; do
    # shellcheck disable=SC2059 # the request is the format
    if [ "$(printf "$request" | "$build/p2f-cli-complete"; echo "$?")" != \
      "$(printf "$request" | build/release/p2f-cli-complete; echo "$?")" ]; then
      differs+=" $request"
    fi
  done
  if [ -z "$differs" ]; then pass; else fail "architectures: $arch's engine answers otherwise than amd64's:$differs"; fi
done

if [ ${#built[@]} -gt 0 ]; then
  if python3 bench/architectures.py --check amd64 "${built[@]}"; then
    pass
  else
    fail "architectures: a program maps more than its bound"
  fi
fi
finish
