#!/usr/bin/env bash
# Runs one step of ./run-tests as ctest starts it (tools/steps/CMakeLists.txt
# declares them): COMMAND in the tree's top folder, its lines kept in
# build/logs/NAME.log. A step that fails shows its whole log and names
# itself and the log; one that cannot run here (status 77, which ctest takes
# as skipped) shows the lines that say why.
# Usage: tools/steps/step.sh NAME COMMAND [ARGUMENT...]
set -uo pipefail
name="$1"
cd "$(dirname "${BASH_SOURCE[0]}")/../.." || exit 1
log="build/logs/$name.log"
mkdir -p build/logs
"${@:2}" >"$log" 2>&1
status=$?
case "$status" in
  0) ;;
  77) cat "$log" ;;
  *)
    cat "$log"
    echo "run-tests: the step $name failed (status $status); its whole log is above and in $log"
    ;;
esac
exit "$status"
