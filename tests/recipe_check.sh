#!/usr/bin/env bash
# Holds the recipe "Add an option to p2f" of docs/development.md: applies
# the option that tests/recipe/verbose-option.patch adds by that recipe
# (-v, --verbose) to a copy of this tree's tracked files, builds the copy,
# runs the checks that must notice a new option (the record line, the help
# text, the outcome rows, the grammar and its literal reading, the drawn
# lines, the README's session and the manual page's examples, the
# completions in every shell), and checks that the new option reaches each
# of them: the record line shows its field, the drawn lines and the fuzz
# dictionaries hold its names, and the engine offers it. A contract change
# that leaves the patch unappliable fails here too: the patch is then made
# again by the recipe.
# Usage: tests/recipe_check.sh [--exclude PATH]...
# --exclude leaves that file's edits out of the patch (git apply's own
# option): the copy's checks must then fail, which shows that the recipe's
# edit of that file is asked for.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=tools/report.sh
source "$root/tools/report.sh"
require_tools recipe git tar cmake ninja python3
excluded=()
while [ $# -gt 0 ]; do
  case "$1" in
    --exclude) excluded+=("--exclude=$2") && shift 2 ;;
    *) echo "usage: tests/recipe_check.sh [--exclude PATH]..." >&2 && exit 2 ;;
  esac
done

copy="$(mktemp -d)"
trap 'rm -rf "$copy"' EXIT
git -C "$root" ls-files -z | tar -C "$root" --null -T - -cf - | tar -C "$copy" -xf -
if ! git -C "$copy" apply "${excluded[@]}" "$root/tests/recipe/verbose-option.patch"; then
  fail "recipe: tests/recipe/verbose-option.patch no longer applies to this tree: add the option" \
    "again by the recipe of docs/development.md to a clean copy and keep its diff there"
  finish
  exit
fi
cd "$copy" || exit 1

# run STEP COMMAND...: a check of the copy, its lines shown where it fails.
run() {
  local step="$1"
  shift
  if "$@" >"$copy/$step.log" 2>&1; then
    pass
  else
    tail -n 40 "$copy/$step.log"
    fail "recipe: with the option added, $step fails (above)"
  fi
}
run "the shipped program and its shell checks" cmake --workflow --preset release
run "the whole suite" sh -c 'cmake --preset release-tests && cmake --build --preset release-tests &&
  ctest --preset release-tests -LE timed --no-tests=error'
run "the completion sweep" python3 tests/completion_sweep.py build/release/p2f-cli build/release/completions

# The option reaches each of them.
expect "recipe: the record line does not show the new field" \
  [ "$(build/release/p2f-cli p2f -v)" = "&{false true}" ]
tokens="$(build/release-tests/p2f-schema-words tokens 2>&1)"
expect "recipe: the drawn lines' words lack -v" grep -qx -- "---v=False" <<<"$tokens"
dictionary="$(build/release-tests/p2f-schema-words dictionary 2>&1)"
expect "recipe: the fuzz dictionaries lack -v" grep -qxF -- '"\x00--verbose"' <<<"$dictionary"
offered="$(printf 'zsh\0p2f\0--verb\0' | build/release/p2f-cli-complete)"
expect "recipe: the engine does not offer --verbose: '$offered'" [ "$offered" = --verbose ]
finish
