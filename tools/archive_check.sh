#!/usr/bin/env bash
# Holds the table of architectures (tools/architectures.tsv) and
# debian/control's :native marks to what the releases' archives carry now,
# read from their own package lists:
# - every architecture for which a release carries musl-dev and a cross
#   compiler (the row's package, or crossbuild-essential-ARCH, or
#   g++-GNU_TYPE) has a row that names that release, and every release that
#   a row names carries musl-dev for it;
# - a row's cross-compiler package is in every release that the row names;
# - a relation of the Build-Depends marked :native names, in every release
#   that takes the relation (a cross line's: its row's releases), a package
#   that is not Multi-Arch: foreign (dpkg takes no foreign package for
#   :native), and an unmarked cross line one that is (else a cross build
#   looks for the target's own).
# Each failure says what mends it.
#
# Usage: tools/archive_check.sh [STATE_DIR]
# The package lists of each release that a row names, for every
# architecture its Release file lists, come from the mirror this machine's
# apt takes its own release from, through apt-get update with a state of
# its own (STATE_DIR, default a temporary folder, removed after): nothing of
# the machine's apt changes. Needs the network and the Debian archive's
# keyring.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=tools/report.sh
source "$root/tools/report.sh"
# shellcheck source=tools/architecture_table.sh
source "$root/tools/architecture_table.sh"
require_tools "archive check" apt-get apt-cache dpkg-architecture
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[ -f "$keyring" ] || { echo "archive check: $keyring is missing (the Debian package debian-archive-keyring)"; exit 1; }

build_arch="$(dpkg --print-architecture)"

if [ -n "${1:-}" ]; then
  state="$(mkdir -p "$1" && cd "$1" && pwd)"
else
  state="$(mktemp -d)"
  trap 'rm -rf "$state"' EXIT
fi
# apt downloads as the user _apt, which must reach the lists' folder.
chmod go+rx "$state"

# The mirror of this machine's own release: what apt-get update would fetch
# its Release file from, asked with no lists at hand so that it names
# every source (the security archive's suites and the updates' have a "-"
# in their names).
mkdir -p "$state/machine/partial"
mirror="$(apt-get -q -o Dir::State::Lists="$state/machine" --print-uris update 2>/dev/null |
  sed -n "s|^'\(.*\)/dists/[^/-]*/InRelease' .*|\1/|p")"
mirror="${mirror%%$'\n'*}"
[ -n "$mirror" ] || { echo "archive check: this machine's apt names no Debian mirror (apt-get --print-uris update)"; exit 1; }

# apt_in SUITE COMMAND...: an apt command on SUITE's lists of its own. The
# lists are only read, and nothing is installed from them: a Release file
# past its Valid-Until (unstable's and testing's on a mirror that is a
# frozen snapshot) still says what that archive carries, as the bare roots
# of tools/package.sh take it. The lists stay compressed on disk.
apt_in() {
  local suite="$1" command="$2" dir="$state/$1"
  shift 2
  "$command" -q -o Dir::State="$dir/state" -o Dir::State::status="$dir/status" -o Dir::Cache="$dir/cache" \
    -o Dir::Etc::SourceList="$dir/sources.list" -o Dir::Etc::SourceParts="$dir/none" \
    -o APT::Architecture="$build_arch" -o APT::Architectures="$(cat "$dir/architectures")" \
    -o Acquire::Languages=none -o Acquire::Check-Valid-Until=false -o Acquire::GzipIndexes=true \
    -o Debug::NoLocking=true "$@"
}

# fetch SUITE: SUITE's package lists for every architecture its Release file
# names (first the build machine's alone, which brings the Release file).
fetch() {
  local dir="$state/$1" release
  mkdir -p "$dir/state/lists/partial" "$dir/cache/archives/partial" "$dir/none"
  touch "$dir/status"
  echo "deb [signed-by=$keyring] $mirror $1 main" >"$dir/sources.list"
  echo "$build_arch" >"$dir/architectures"
  apt_in "$1" apt-get update >"$dir/update.log" 2>&1 || { cat "$dir/update.log"; return 1; }
  release="$(ls "$dir"/state/lists/*_InRelease)"
  sed -n 's/^Architectures: //p' "$release" | tr ' ' '\n' | grep -vx all | paste -sd, >"$dir/architectures"
  apt_in "$1" apt-get update >"$dir/update.log" 2>&1 || { cat "$dir/update.log"; return 1; }
}

mapfile -t table < <(all_architectures)
mapfile -t suites < <(for arch in "${table[@]}"; do architecture_field "$arch" releases | tr , '\n'; done | sort -u)
for suite in "${suites[@]}"; do
  fetch "$suite" || { echo "archive check: $suite's package lists could not be read (above)"; exit 1; }
done
echo "archive check: the package lists of ${suites[*]} from $mirror ($(du -sh "$state" | cut -f1))"

# carried SUITE PACKAGE:ARCH...: prints "PACKAGE ARCHITECTURE MULTI-ARCH" of
# each that SUITE carries (Architecture "all" stands for the build machine's).
carried() {
  local suite="$1"
  shift
  apt_in "$suite" apt-cache show --no-all-versions "$@" 2>/dev/null | awk -v build="$build_arch" '
    /^Package: / {name = $2}
    /^Architecture: / {arch = ($2 == "all" ? build : $2)}
    /^Multi-Arch: / {multi = $2}
    /^$/ && name != "" {print name, arch, (multi == "" ? "no" : multi); name = ""; multi = ""}
    END {if (name != "") print name, arch, (multi == "" ? "no" : multi)}'
}

# has PACKAGE ARCH: whether the release just asked carries PACKAGE for ARCH.
has() { grep -q "^$1 $2 " <<<"$answers"; }

mapfile -t relations < <(build_depends)
# candidates[ARCH]: the packages that might bring ARCH's cross compiler.
declare -A candidates
for suite in "${suites[@]}"; do
  IFS=, read -ra architectures <"$state/$suite/architectures"
  # What to ask: musl-dev of each architecture, the cross compilers that
  # might serve each, and every package of the Build-Depends.
  asked=()
  candidates=()
  for arch in "${architectures[@]}"; do
    asked+=("musl-dev:$arch")
    [ "$arch" != "$build_arch" ] || continue
    if package="$(architecture_field "$arch" cross_package 2>/dev/null)"; then
      candidates[$arch]=$package
    else
      gnu_type="$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)"
      candidates[$arch]="crossbuild-essential-$arch g++-$gnu_type"
    fi
    for package in ${candidates[$arch]}; do asked+=("$package:$build_arch"); done
  done
  for relation in "${relations[@]}"; do asked+=("${relation%%$'\t'*}:$build_arch"); done
  answers="$(carried "$suite" "${asked[@]}")"

  # The architectures the release carries, and the rows that say so.
  for arch in "${architectures[@]}"; do
    has musl-dev "$arch" || continue
    compiler=""
    if [ "$arch" = "$build_arch" ]; then
      compiler=-
    else
      for package in ${candidates[$arch]}; do
        if [ -z "$compiler" ] && has "$package" "$build_arch"; then compiler=$package; fi
      done
    fi
    [ -n "$compiler" ] || continue
    if ! releases="$(architecture_field "$arch" releases 2>/dev/null)"; then
      fail "archive check: $suite carries musl-dev and $compiler for $arch, which tools/architectures.tsv" \
        "has no row for: add one (its header says how), with $suite among its releases"
    elif [[ ",$releases," != *",$suite,"* ]]; then
      fail "archive check: $suite carries musl-dev and $compiler for $arch, but $arch's row names" \
        "only $releases: add $suite to its releases in tools/architectures.tsv"
    else
      pass
    fi
  done
  # The rows that name the release.
  for arch in $(architectures_where releases "$suite"); do
    if ! has musl-dev "$arch"; then
      fail "archive check: $arch's row in tools/architectures.tsv names $suite, which carries no" \
        "musl-dev for $arch: take $suite out of its releases"
      continue
    fi
    package="$(architecture_field "$arch" cross_package)"
    if [ "$package" != - ] && ! has "$package" "$build_arch"; then
      fail "archive check: $arch's row in tools/architectures.tsv names $package as its cross" \
        "compiler, which $suite does not carry for $build_arch: name the package that brings" \
        "$suite's g++ for $arch there (crossbuild-essential-$arch, or g++-GNU_TYPE)"
      continue
    fi
    pass
  done
  # The :native marks, of the relations this release takes.
  for relation in "${relations[@]}"; do
    IFS=$'\t' read -r package qualifier relation_architectures profiles <<<"$relation"
    if [ "$relation_architectures" != - ]; then
      taken=false
      for arch in $relation_architectures; do
        if [[ ",$(architecture_field "$arch" releases 2>/dev/null)," == *",$suite,"* ]]; then taken=true; fi
      done
      "$taken" || continue
    fi
    multi="$(awk -v name="$package" -v arch="$build_arch" '$1 == name && $2 == arch {print $3; exit}' <<<"$answers")"
    # (A virtual package, or one the cross check above has named.)
    [ -n "$multi" ] || continue
    if [ "$qualifier" = native ] && [ "$multi" = foreign ]; then
      fail "archive check: debian/control marks $package :native, but $suite's $package is" \
        "Multi-Arch: foreign, which dpkg takes for no :native: drop the mark in debian/control"
    elif [ "$qualifier" = - ] && [ "$relation_architectures" != - ] && [[ " $profiles " == *" cross "* ]] &&
      [ "$multi" != foreign ]; then
      fail "archive check: debian/control's cross line $package is not marked :native, but $suite's" \
        "$package is not Multi-Arch: foreign, so a cross build would look for the target's own:" \
        "mark it $package:native in debian/control"
    else
      pass
    fi
  done
done
finish
