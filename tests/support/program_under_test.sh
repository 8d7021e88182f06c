#!/usr/bin/env sh
# Brings the program that a build's suite runs against up to date, where
# one of this tree's presets builds it (build/FOLDER/p2f-cli): configures
# that preset if it is not yet, and builds it. build/release is the release
# preset's; build/release-ARCH is release-cross's, for the Debian
# architecture ARCH. The program is the one that P2F_PROGRAM_UNDER_TEST
# names in the environment, else CONFIGURED.
# Usage: program_under_test.sh CONFIGURED CMAKE (run from the tree's root)
program="${P2F_PROGRAM_UNDER_TEST:-$1}"
folder="$(basename "$(dirname "$program")")"
[ "$program" = "$PWD/build/$folder/p2f-cli" ] || exit 0
preset=$folder
case "$folder" in
  release) ;;
  release-*)
    preset=release-cross
    DEB_HOST_ARCH="${folder#release-}"
    export DEB_HOST_ARCH
    ;;
esac
echo "Bringing $program up to date (cmake --build --preset $preset${DEB_HOST_ARCH:+, DEB_HOST_ARCH=$DEB_HOST_ARCH})"
[ -f "build/$folder/build.ninja" ] || "$2" --preset "$preset" >/dev/null || exit 1
exec "$2" --build --preset "$preset"
