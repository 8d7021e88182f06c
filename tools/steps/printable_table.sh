#!/usr/bin/env bash
# The table of printable characters (cli/printable_ranges.inc) is what its
# generator makes of its own edition of Unicode, from this machine's
# database, which may be later.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
edition="$(sed -n 's|^// Database: the characters of Unicode \([0-9]*\.[0-9]*\)\..*|\1|p' cli/printable_ranges.inc)"
# (Its failure said outright, not left to errexit.)
if ! python3 tools/generate_printable_ranges.py "$edition" /usr/share/unicode | diff -u cli/printable_ranges.inc -; then
  echo "printable table: cli/printable_ranges.inc is not what its generator makes of Unicode $edition (above)"
  exit 1
fi
echo "table is current"
