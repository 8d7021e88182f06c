#!/usr/bin/env bash
# The Debian package's tools, one subcommand each:
#
# build OUT_DIR [BUILD_PARENT]
#   Builds the package from the working tree (tracked files and new ones not
#   ignored, as they stand) in a fresh directory: the source package with
#   dpkg-source -b, then the binary packages with dpkg-buildpackage -us -uc
#   -b. Copies the .dsc and its tarball, the .deb files, the .changes and
#   the .buildinfo into OUT_DIR. BUILD_PARENT (default: a new temporary
#   directory) is where the source tree is copied to and built; the build's
#   log is left there as build.log, and printed whole when the build fails.
#
# check
#   Checks the package as a maintainer would (a step of run-tests):
#   - it builds twice: in different directories, at different times, under
#     umask 0022 and 0027, with its tests and without them; both builds
#     must give byte-identical .deb files;
#   - blhc finds every hardening flag in the build log;
#   - lintian reports nothing on the source package or the binary ones
#     beyond overrides, which carry their reasons (lintian, below);
#   - Static-Built-Using names musl and libc++'s headers, Built-Using
#     nothing, and the package is Multi-Arch: foreign;
#   - the packaged program answers, is hardened, and the packaged
#     completions complete in real bash, zsh and fish sessions.
#
# lintian FILE...
#   Runs lintian --pedantic --display-info --display-experimental on the
#   given .dsc and .changes files, prints what it reports, and fails on any
#   tag but those that are no fault of the package:
#   - an override that only another release's lintian uses
#     (unused-override);
#   - from an older release's lintian, a Standards-Version newer than it
#     knows (newer-standards-version);
#   - from Debian unstable's lintian, the explicit Rules-Requires-Root: no
#     (redundant-rules-requires-root-no-field), which Debian 12's dpkg
#     needs (it takes a missing field as binary-targets) and which cannot be
#     overridden: the older lintian knows no such tag, and an override of a
#     tag it does not know is an error there;
#   - from Debian 12's lintian, the Static-Built-Using field (unknown-field
#     Static-Built-Using), which that release's dpkg defines (deb-control(5)
#     of dpkg 1.21.22) and its lintian does not know yet; it names it on the
#     debug package too, which can carry no override.
#
# maintainer [build ARCH | installed]
#   What a maintainer does with the package on a release, as root in the
#   top folder of a clone on a machine that has nothing else (bare-root runs
#   it so):
#   - apt-get build-dep, then dpkg-buildpackage -us -uc with its checks;
#   - the release's lintian, nothing allowed beyond the overrides;
#   - the package installed, and its autopkgtest run against the installed
#     program;
#   - the package purged, which must leave none of its files.
#   With "build ARCH", only the cross build for ARCH (-a ARCH
#   -Pcross,nocheck: a cross build runs no checks) and lintian; with
#   "installed", only the install, autopkgtest and purge of a package built
#   before (on a machine of its architecture).
#
# bare-root [-a ARCH] SUITE [mcdc | architectures ARCH...]
#   As root: the maintainer's steps in a bare root of the Debian release
#   SUITE (mmdebstrap --variant=apt, with git), from a clone of the
#   committed HEAD, with nothing installed but what apt-get build-dep takes
#   from debian/control. CI runs it for trixie with mcdc.
#   With "mcdc" after the suite, it then installs the development profile
#   of debian/control in the same root (tools/setup.sh test) and measures
#   the MC/DC of the program's code with that release's clang
#   (tools/mcdc.sh). With "architectures ARCH..." there instead, it then
#   installs the same profile and checks the programs of those
#   architectures in that root as tools/architectures.sh does: for loong64,
#   which only unstable carries, "tools/package.sh bare-root sid
#   architectures loong64".
#   With -a ARCH, the package is cross-built for ARCH in the amd64 root
#   (maintainer build ARCH), then installed, tested by its autopkgtest and
#   purged in a bare root of ARCH (mmdebstrap --arch=ARCH), whose programs
#   run under qemu-user (tools/emulation.sh); it prints its time at the
#   end. The roots are made anew each time in a temporary folder and
#   removed after.
#
# Every failing step prints its whole log.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=tools/apt.sh
source "$root/tools/apt.sh"

usage() {
  sed -n 's/^# \(build\|check\|lintian\|maintainer\|bare-root\)\b/tools\/package.sh \1/p' \
    "${BASH_SOURCE[0]}" >&2
  exit 2
}

build() {
  out="$(mkdir -p "${1:?usage: tools/package.sh build OUT_DIR [BUILD_PARENT]}" && cd "$1" && pwd)"
  parent="${2:-$(mktemp -d)}"
  mkdir -p "$parent/p2f-cli"
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 cp --parents -t "$parent/p2f-cli")
  if ! { (cd "$parent" && dpkg-source -b p2f-cli) &&
    (cd "$parent/p2f-cli" && dpkg-buildpackage -us -uc -b); } >"$parent/build.log" 2>&1; then
    # The whole log: the caller may remove the build folder on the way out.
    cat "$parent/build.log" >&2
    echo "package build: dpkg-buildpackage failed (its whole log above)" >&2
    return 1
  fi
  cp "$parent"/*.dsc "$parent"/*.tar.* "$parent"/*.deb "$parent"/*.changes "$parent"/*.buildinfo "$out/"
}

lintian_check() {
  command -v lintian >/dev/null || { echo "lintian: lintian is missing" >&2; return 1; }
  local status=0 report allowed
  report="$(lintian --pedantic --display-info --display-experimental --fail-on none "$@" 2>&1)" ||
    status=$?
  report="$(grep -v '^running with root privileges' <<<"$report" || true)"
  [ -n "$report" ] && echo "$report"
  allowed='unused-override|newer-standards-version|redundant-rules-requires-root-no-field'
  allowed+='|unknown-field Static-Built-Using'
  if [ "$status" -ne 0 ] ||
    grep -Ev "^[A-Z]: [^ ]+( source)?: ($allowed)( |$)" <<<"$report" | grep -Eq '^[EWIPX]: '; then
    echo "lintian: tags reported" >&2
    return 1
  fi
  echo "lintian: nothing beyond the overrides"
}

check() {
  cd "$root"
  # (work stays global: the trap removes it on the way out.)
  local tool first built=0 deb static_built_using blhc_report engine binary id doc script
  for tool in dpkg-buildpackage dh lintian dpkg-deb blhc; do
    command -v "$tool" >/dev/null ||
      { echo "package: $tool is missing (tools/setup.sh test installs it)" >&2; return 1; }
  done
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT

  echo "== package: two builds"
  # Side by side, two seconds apart. The first runs the package's tests, as a
  # build daemon does; the second, only for its bytes, skips them (nocheck),
  # which must change none of them either.
  (umask 0022 && build "$work/out-a" "$work/a/deeper/build") &
  first=$!
  sleep 2
  (umask 0027 && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck" \
    build "$work/out-b" "$work/b") || built=$?
  wait "$first" || built=$?
  [ "$built" -eq 0 ] || exit "$built"
  (cd "$work/out-a" && sha256sum ./*.deb)
  for deb in "$work"/out-a/*.deb; do
    if ! cmp -s "$deb" "$work/out-b/$(basename "$deb")"; then
      echo "package: $(basename "$deb") differs between the two builds" >&2
      exit 1
    fi
  done
  echo "package: both builds are byte-identical"

  echo "== package: blhc"
  # The build log's compiler and linker lines carry every hardening flag
  # (docs/development.md: what the scanners see).
  blhc_report="$(blhc --all "$work/a/deeper/build/build.log")"
  [ -z "$blhc_report" ] || { echo "package: blhc reports:" >&2; echo "$blhc_report" >&2; exit 1; }
  echo "blhc: nothing to report"

  echo "== package: lintian"
  lintian_check "$work"/out-a/*.dsc "$work"/out-a/*.changes

  echo "== package: contents"
  deb="$(ls "$work"/out-a/p2f-cli_*.deb)"
  dpkg-deb -f "$deb" Multi-Arch Built-Using Static-Built-Using
  static_built_using="$(dpkg-deb -f "$deb" Static-Built-Using)"
  grep -Eq '^llvm-toolchain-[0-9]+ \(= [^)]+\), musl \(= [^)]+\)$' <<<"$static_built_using" ||
    { echo "package: Static-Built-Using does not name libc++'s and musl's sources: '$static_built_using'" >&2; exit 1; }
  [ -z "$(dpkg-deb -f "$deb" Built-Using)" ] ||
    { echo "package: Built-Using is set, but no licence of what is compiled in asks for it" >&2; exit 1; }
  [ "$(dpkg-deb -f "$deb" Multi-Arch)" == foreign ] ||
    { echo "package: the program is not marked Multi-Arch: foreign" >&2; exit 1; }
  dpkg-deb -x "$deb" "$work/root"
  # The completion engine, wherever the build put it in the package.
  engine="$(cd "$work/root" && find usr -name p2f-cli-complete -type f)"
  [[ -n "$engine" && "$engine" != *$'\n'* ]] ||
    { echo "package: no one p2f-cli-complete in the package: '$engine'" >&2; exit 1; }
  # The README and the manual page name it where the package puts it.
  for doc in README.md docs/p2f-cli.1; do
    sed 's/\\-/-/g' "$doc" | grep -qF "/$engine" ||
      { echo "package: $doc does not name /$engine" >&2; exit 1; }
  done
  # The packager's -z relro must not give the programs, which have no
  # relocations, a RELRO segment and a page of its own.
  for binary in usr/bin/p2f-cli "$engine"; do
    ! readelf -lW "$work/root/$binary" | grep -q GNU_RELRO ||
      { echo "package: the packaged /$binary has a RELRO segment" >&2; exit 1; }
  done
  tests/outcomes_check.sh --outcome parsed-short-option package "$work/root/usr/bin/p2f-cli" >/dev/null ||
    { echo "package: the packaged program does not answer" >&2; exit 1; }
  # The packaged programs are stripped; their symbols are in the debug
  # package, each in the file that its build ID names.
  dpkg-deb -x "$(ls "$work"/out-a/p2f-cli-dbgsym_*.deb)" "$work/debug"
  for binary in usr/bin/p2f-cli "$engine"; do
    id="$(readelf -n "$work/root/$binary" | sed -n 's/^ *Build ID: *//p')"
    bash tests/hardening_check.sh "$work/root/$binary" \
      "$work/debug/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
  done
  # The packaged completions, asking the packaged engine where this tree
  # unpacked it rather than where the package puts it.
  mkdir "$work/completions"
  for script in usr/share/bash-completion/completions/p2f-cli usr/share/zsh/vendor-completions/_p2f-cli \
    usr/share/fish/vendor_completions.d/p2f-cli.fish; do
    grep -qF "'/$engine'" "$work/root/$script" ||
      { echo "package: /$script does not name /$engine" >&2; exit 1; }
    sed "s|'/$engine'|'$work/root/$engine'|" "$work/root/$script" >"$work/completions/$(basename "$script")"
  done
  bash tests/shell_completion_check.sh "$work/completions/p2f-cli" "$work/completions" \
    "$work/completions/p2f-cli.fish" "$work/root/usr/bin/p2f-cli"
}

maintainer_build() {
  echo "== apt-get build-dep ${host[*]}"
  apt_get update -q >/dev/null
  apt_get build-dep -y -q --no-install-recommends "${host[@]}" ./ >/tmp/build-dep.log 2>&1 ||
    { cat /tmp/build-dep.log; exit 1; }
  echo "== dpkg-buildpackage -us -uc ${host[*]}"
  # A cross build's nocheck profile goes with the nocheck option, as
  # debhelper asks.
  options="${DEB_BUILD_OPTIONS:-}"
  [ ${#host[@]} -eq 0 ] || options="nocheck $options"
  DEB_BUILD_OPTIONS="$options" dpkg-buildpackage -us -uc "${host[@]}" >/tmp/build.log 2>&1 ||
    { cat /tmp/build.log; exit 1; }
  grep -E "tests passed|tests failed" /tmp/build.log || [ ${#host[@]} -gt 0 ]

  echo "== lintian"
  # The lintian of this release; the project lists it under its development
  # profile, which would bring much more.
  apt_get install -y -q --no-install-recommends lintian >/dev/null
  lintian_check ../p2f-cli_*.dsc "../p2f-cli_"*"_$arch.changes"
}

maintainer_installed() {
  echo "== install"
  apt_get update -q >/dev/null
  apt_get install -y -q "../p2f-cli_"*"_$arch.deb" >/dev/null
  dpkg-query -W -f='${Package} ${Version} ${Multi-Arch} ${db:Status-Status}\n' p2f-cli

  echo "== autopkgtest"
  apt_get install -y -q --no-install-recommends autopkgtest >/dev/null
  # The tests of this tree, against the package as built.
  if ! autopkgtest ./ "../p2f-cli_"*"_$arch.deb" -- null >/tmp/autopkgtest.log 2>&1; then
    cat /tmp/autopkgtest.log
    echo "autopkgtest failed (its whole log above)"
    exit 1
  fi
  sed -n '/^ok:\|^FAIL:\|^installed  *PASS\|^installed  *FAIL/p' /tmp/autopkgtest.log

  echo "== purge"
  mapfile -t files < <(dpkg -L p2f-cli)
  apt_get purge -y -q p2f-cli >/dev/null
  if dpkg-query -W -f='${db:Status-Status}' p2f-cli 2>/dev/null | grep -qv '^not-installed$'; then
    echo "purge: dpkg still knows p2f-cli"
    exit 1
  fi
  left=()
  for file in "${files[@]}"; do
    [ -d "$file" ] || [ ! -e "$file" ] || left+=("$file")
  done
  [ ${#left[@]} -eq 0 ] || { echo "purge: left behind: ${left[*]}"; exit 1; }
  echo "purge: none of the package's files is left"
}

maintainer() {
  cd "$root"
  export DEBIAN_FRONTEND=noninteractive
  local steps="${1:-all}"
  local host=()
  if [ "$steps" = build ]; then
    # shellcheck disable=SC2054 # -P takes the build profiles as one comma-separated word
    host=(-a "${2:?usage: tools/package.sh maintainer build ARCH}" -Pcross,nocheck)
    dpkg --add-architecture "$2"
  fi
  local arch
  arch="${2:-$(dpkg --print-architecture)}"

  [ "$steps" = installed ] || maintainer_build
  [ "$steps" = build ] || maintainer_installed
}

# The bare roots made, removed on the way out.
roots=()
remove_roots() {
  local made
  for made in "${roots[@]}"; do
    umount -R "$made" 2>/dev/null || true
    rm -rf "$made"
  done
}

# bare_root VARIABLE SUITE MMDEBSTRAP_OPTION...: makes a bare root of SUITE
# and names it in VARIABLE.
bare_root() {
  local made
  made="$(mktemp -d /var/tmp/p2f-bare-root.XXXXXX)"
  roots+=("$made")
  mmdebstrap --variant=apt --aptopt='Acquire::Check-Valid-Until "false"' "${@:3}" "$2" "$made" \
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

bare_root_steps() {
  local cross='' suite after architectures top built='' foreign=''
  if [ "${1:-}" = -a ]; then
    cross="${2:-}"
    [ -n "$cross" ] || usage
    shift 2
  fi
  suite="${1:-}"
  after="${2:-}"
  architectures=("${@:3}")
  [ -n "$suite" ] || usage
  case "$after" in
    '' | mcdc) ;;
    architectures) [ ${#architectures[@]} -gt 0 ] || usage ;;
    *) usage ;;
  esac
  top="$(git -C "$root" rev-parse --show-toplevel)"
  [ "$(id -u)" = 0 ] || { echo "package bare-root: needs root" >&2; exit 2; }
  command -v mmdebstrap >/dev/null ||
    { echo "package bare-root: mmdebstrap is missing (tools/setup.sh test installs it)" >&2; exit 1; }
  trap remove_roots EXIT

  echo "== bare root of $suite"
  bare_root built "$suite" --include=git,ca-certificates
  git clone -q "$top" "$built/root/p2f-cli"

  if [ -n "$cross" ]; then
    # What a maintainer types for a cross build, then what a user of ARCH
    # meets.
    in_root "$built" "bash tools/package.sh maintainer build $cross"
    "$top/tools/emulation.sh" "$cross"
    echo "== bare root of $suite for $cross (under qemu-user)"
    bare_root foreign "$suite" "--arch=$cross" --include=ca-certificates
    cp -a "$built/root/p2f-cli" "$foreign/root/"
    cp "$built/root/"p2f-cli_* "$foreign/root/"
    in_root "$foreign" "bash tools/package.sh maintainer installed"
  else
    # What a maintainer types.
    in_root "$built" "bash tools/package.sh maintainer"
  fi
  local development="tools/setup.sh test >/tmp/setup.log 2>&1 || { cat /tmp/setup.log; exit 1; }"
  if [ "$after" == mcdc ]; then
    echo "== MC/DC with $suite's clang (the development profile installed first)"
    in_root "$built" "$development; tools/mcdc.sh"
  elif [ "$after" == architectures ]; then
    echo "== ${architectures[*]} in $suite (the development profile installed first)"
    in_root "$built" "$development; tools/architectures.sh ${architectures[*]}"
  fi
  echo "package bare-root: done in $((SECONDS / 60)) min $((SECONDS % 60)) s"
}

case "${1:-}" in
  build | check | lintian | maintainer) command=$1 ;;
  bare-root) command=bare_root_steps ;;
  *) usage ;;
esac
[ "$command" != lintian ] || command=lintian_check
"$command" "${@:2}"
