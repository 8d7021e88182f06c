#!/usr/bin/env bash
# Whether this machine can run ARCH's programs (tools/emulation.sh): if it
# can, runs COMMAND, if any, with its status; else 77, which ctest takes as a skipped step, with a line
# that says why, or 1 where P2F_EMULATION=required (which CI sets) asks for
# the architecture.
# Usage: tools/steps/runnable.sh ARCH [COMMAND...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
arch="$1"
shift
if tools/emulation.sh "$arch"; then
  if [ $# -gt 0 ]; then exec "$@"; fi
  exit 0
fi
if [ "${P2F_EMULATION:-}" = required ]; then
  echo "run-tests: $arch cannot be run here, and P2F_EMULATION=required asks for it"
  exit 1
fi
echo "run-tests: $arch SKIPPED: this machine cannot run its programs (above)"
exit 77
