#!/usr/bin/env bash
# One preset's step of ./run-tests (tools/steps/CMakeLists.txt declares
# them): configure, build and test PRESET, all but its timed tests; or, with
# "timed", its timed tests alone, after the step that built it; with "all",
# configure, build and run every test (a preset that has no timed tests, so
# that one added later runs all the same); or, with "build", configure and
# build it.
# Usage: tools/steps/preset.sh [--arch ARCH] [--setup] [--nice] PRESET build|untimed|timed|all
#   --arch   the architecture the preset builds for, which it reads from
#            DEB_HOST_ARCH; the step is skipped (status 77, or a failure
#            where P2F_EMULATION=required) where this machine cannot run
#            its programs (tools/steps/runnable.sh)
#   --setup  install the architecture's packages first (tools/setup.sh
#            suites ARCH)
#   --nice   build and test at a lower priority (nice, of coreutils: a
#            bare root may have no renice)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
arch="" setup=false nice=()
while [ $# -gt 2 ]; do
  case "$1" in
    --arch) arch="$2" && shift 2 ;;
    --setup) setup=true && shift ;;
    --nice) nice=(nice -n 10) && shift ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || { echo "usage: tools/steps/preset.sh [--arch ARCH] [--setup] [--nice] PRESET build|untimed|timed|all" >&2; exit 2; }
preset="$1"
if [ -n "$arch" ]; then
  tools/steps/runnable.sh "$arch"
  export DEB_HOST_ARCH="$arch"
fi
case "$2" in
  build | untimed | all)
    if "$setup"; then tools/setup.sh suites "$arch"; fi
    "${nice[@]}" cmake --preset "$preset"
    "${nice[@]}" cmake --build --preset "$preset"
    case "$2" in
      untimed) "${nice[@]}" ctest --preset "$preset" -LE timed ;;
      all) "${nice[@]}" ctest --preset "$preset" ;;
    esac
    ;;
  timed) ctest --preset "$preset" -L timed ;;
  *) echo "preset: '$2' is none of build, untimed, timed and all" >&2 && exit 2 ;;
esac
