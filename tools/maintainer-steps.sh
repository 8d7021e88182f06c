#!/usr/bin/env bash
# What a maintainer does with the package on a release, in a clone of the
# tree on a machine that has nothing else (tools/bare-root-package.sh runs
# it in a bare root, as root):
# - apt-get build-dep, then dpkg-buildpackage -us -uc with its checks;
# - the release's lintian, nothing allowed beyond the overrides;
# - the package installed, and its autopkgtest run against the installed
#   program;
# - the package purged, which must leave none of its files.
# Usage: tools/maintainer-steps.sh          (as root, in the top folder of a
#                                            clone) all of it, for this
#                                            machine's architecture
#        tools/maintainer-steps.sh build ARCH
#                                           the cross build for ARCH
#                                           (-a ARCH -Pcross,nocheck: a
#                                           cross build runs no checks) and
#                                           lintian
#        tools/maintainer-steps.sh installed
#                                           install, autopkgtest and purge
#                                           of a package built before (on a
#                                           machine of its architecture)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
export DEBIAN_FRONTEND=noninteractive
steps="${1:-all}"
host=()
if [ "$steps" = build ]; then
  # shellcheck disable=SC2054 # -P takes the build profiles as one comma-separated word
  host=(-a "${2:?usage: tools/maintainer-steps.sh build ARCH}" -Pcross,nocheck)
  dpkg --add-architecture "$2"
fi
arch="${2:-$(dpkg --print-architecture)}"

build_steps() {
  echo "== apt-get build-dep ${host[*]}"
  apt-get update -q >/dev/null
  apt-get build-dep -y -q --no-install-recommends "${host[@]}" ./ >/tmp/build-dep.log 2>&1 ||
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
  apt-get install -y -q --no-install-recommends lintian >/dev/null
  tools/lintian_check.sh ../p2f-cli_*.dsc "../p2f-cli_"*"_$arch.changes"
}

installed_steps() {
  echo "== install"
  apt-get update -q >/dev/null
  apt-get install -y -q "../p2f-cli_"*"_$arch.deb" >/dev/null
  dpkg-query -W -f='${Package} ${Version} ${Multi-Arch} ${db:Status-Status}\n' p2f-cli

  echo "== autopkgtest"
  apt-get install -y -q --no-install-recommends autopkgtest >/dev/null
  # The tests of this tree, against the package as built.
  if ! autopkgtest ./ "../p2f-cli_"*"_$arch.deb" -- null >/tmp/autopkgtest.log 2>&1; then
    cat /tmp/autopkgtest.log
    echo "autopkgtest failed (its whole log above)"
    exit 1
  fi
  sed -n '/^ok:\|^FAIL:\|^installed  *PASS\|^installed  *FAIL/p' /tmp/autopkgtest.log

  echo "== purge"
  mapfile -t files < <(dpkg -L p2f-cli)
  apt-get purge -y -q p2f-cli >/dev/null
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

[ "$steps" = installed ] || build_steps
[ "$steps" = build ] || installed_steps
