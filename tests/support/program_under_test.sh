#!/usr/bin/env sh
# Brings the program that a build's suite runs against up to date, where
# one of this tree's presets builds it (build/PRESET/p2f-cli): configures
# that preset if it is not yet, and builds it. The program is the one that
# P2F_PROGRAM_UNDER_TEST names in the environment, else CONFIGURED.
# Usage: program_under_test.sh CONFIGURED CMAKE (run from the tree's root)
program="${P2F_PROGRAM_UNDER_TEST:-$1}"
preset="$(basename "$(dirname "$program")")"
[ "$program" = "$PWD/build/$preset/p2f-cli" ] || exit 0
echo "Bringing $program up to date (cmake --build --preset $preset)"
[ -f "build/$preset/build.ninja" ] || "$2" --preset "$preset" >/dev/null || exit 1
exec "$2" --build --preset "$preset"
