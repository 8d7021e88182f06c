#!/usr/bin/env bash
# Checks the Debian package as a maintainer would:
# - it builds with dpkg-buildpackage, twice: in different directories, at
#   different times, under umask 0022 and 0027, with its tests and without
#   them; both builds must give byte-identical .deb files;
# - blhc finds every hardening flag in the build log;
# - lintian reports nothing on the source package or the binary ones beyond
#   overrides, which carry their reasons (tools/lintian_check.sh);
# - Static-Built-Using names musl and libc++'s headers, Built-Using nothing,
#   and the package is Multi-Arch: foreign;
# - the packaged program answers, is hardened, and the packaged completions
#   complete in real bash, zsh and fish sessions.
# Usage: tools/package_check.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
for tool in dpkg-buildpackage dh lintian dpkg-deb blhc; do
  command -v "$tool" >/dev/null ||
    { echo "package: $tool is missing (tools/setup.sh test installs it)" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "== package: two builds"
# Side by side, two seconds apart. The first runs the package's tests, as a
# build daemon does; the second, only for its bytes, skips them (nocheck),
# which must change none of them either.
(umask 0022 && tools/build-deb.sh "$work/out-a" "$work/a/deeper/build") &
first=$!
sleep 2
status=0
(umask 0027 && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck" \
  tools/build-deb.sh "$work/out-b" "$work/b") || status=$?
wait "$first" || status=$?
[ "$status" -eq 0 ] || exit "$status"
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
tools/lintian_check.sh "$work"/out-a/*.dsc "$work"/out-a/*.changes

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
# The packager's -z relro must not give the program, which has no
# relocations, a RELRO segment and a page of its own.
! readelf -lW "$work/root/usr/bin/p2f-cli" | grep -q GNU_RELRO ||
  { echo "package: the packaged program has a RELRO segment" >&2; exit 1; }
# shellcheck source=tests/support/outcomes.sh
source tests/support/outcomes.sh
load_outcomes tests/expected
outcome_arguments parsed-short-option
[ "$("$work/root/usr/bin/p2f-cli" "${args[@]}")"$'\n' == "${answer[parsed-short-option]}" ] ||
  { echo "package: the packaged program does not answer" >&2; exit 1; }
# The packaged program is stripped; its symbols are in the debug package.
dpkg-deb -x "$(ls "$work"/out-a/p2f-cli-dbgsym_*.deb)" "$work/debug"
debug_file="$(find "$work/debug/usr/lib/debug/.build-id" -name '*.debug' | head -n 1)"
bash tests/hardening_check.sh "$work/root/usr/bin/p2f-cli" "$debug_file"
bash tests/shell_completion_check.sh "$work/root/usr/share/bash-completion/completions/p2f-cli" \
  "$work/root/usr/share/zsh/vendor-completions" "$work/root/usr/share/fish/vendor_completions.d/p2f-cli.fish" \
  "$work/root/usr/bin/p2f-cli"
