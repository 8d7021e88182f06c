#!/usr/bin/env bash
# Runs lintian --pedantic --display-info --display-experimental on the
# given .dsc and .changes files, prints what it reports, and fails on any
# tag but those that are no fault of the package:
# - an override that only another release's lintian uses (unused-override);
# - from an older release's lintian, a Standards-Version newer than it knows
#   (newer-standards-version);
# - from Debian unstable's lintian, the explicit Rules-Requires-Root: no
#   (redundant-rules-requires-root-no-field), which Debian 12's dpkg needs
#   (it takes a missing field as binary-targets) and which cannot be
#   overridden: the older lintian knows no such tag, and an override of a
#   tag it does not know is an error there;
# - from Debian 12's lintian, the Static-Built-Using field
#   (unknown-field Static-Built-Using), which that release's dpkg defines
#   (deb-control(5) of dpkg 1.21.22) and its lintian does not know yet; it
#   names it on the debug package too, which can carry no override;
# - from Debian 12's lintian, loong64 in the architecture list of a cross
#   line (invalid-arch-string-in-source-relation loong64): that release's
#   dpkg knows the architecture (dpkg-architecture -L lists it), its
#   lintian's architecture data does not yet, and an override of the tag
#   would be unused on every later release.
# Usage: tools/lintian_check.sh FILE...
set -uo pipefail
command -v lintian >/dev/null || { echo "lintian: lintian is missing" >&2; exit 1; }
status=0
report="$(lintian --pedantic --display-info --display-experimental --fail-on none "$@" 2>&1)" ||
  status=$?
report="$(grep -v '^running with root privileges' <<<"$report" || true)"
[ -n "$report" ] && echo "$report"
allowed='unused-override|newer-standards-version|redundant-rules-requires-root-no-field'
allowed+='|unknown-field Static-Built-Using|invalid-arch-string-in-source-relation loong64'
if [ "$status" -ne 0 ] ||
  grep -Ev "^[A-Z]: [^ ]+( source)?: ($allowed)( |$)" <<<"$report" | grep -Eq '^[EWIPX]: '; then
  echo "lintian: tags reported" >&2
  exit 1
fi
echo "lintian: nothing beyond the overrides"
