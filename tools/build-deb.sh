#!/usr/bin/env bash
# Builds the Debian package from the working tree (tracked files and new
# ones not ignored, as they stand) in a fresh directory: the source package
# with dpkg-source -b, then the binary packages with dpkg-buildpackage -us
# -uc -b. Copies the .dsc and its tarball, the .deb files, the .changes and
# the .buildinfo into OUT_DIR.
# Usage: tools/build-deb.sh OUT_DIR [BUILD_PARENT]
# BUILD_PARENT (default: a new temporary directory) is where the source tree
# is copied to and built; the build's log is left there as build.log, and
# printed whole when the build fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(mkdir -p "$1" && cd "$1" && pwd)"
parent="${2:-$(mktemp -d)}"
mkdir -p "$parent/p2f-cli"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  xargs -0 cp --parents -t "$parent/p2f-cli")
if ! { (cd "$parent" && dpkg-source -b p2f-cli) &&
  (cd "$parent/p2f-cli" && dpkg-buildpackage -us -uc -b); } >"$parent/build.log" 2>&1; then
  # The whole log: the caller may remove the build folder on the way out.
  cat "$parent/build.log" >&2
  echo "build-deb: dpkg-buildpackage failed (its whole log above)" >&2
  exit 1
fi
cp "$parent"/*.dsc "$parent"/*.tar.* "$parent"/*.deb "$parent"/*.changes "$parent"/*.buildinfo "$out/"
