#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that the tree holds what
# a user expects, and that the installed program runs.
# Usage: install_check.sh BUILD_DIR
set -u
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "install failed"; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/support/report.sh"
for file in bin/p2f-cli share/man/man1/p2f-cli.1 share/bash-completion/completions/p2f-cli \
  share/zsh/site-functions/_p2f-cli share/doc/p2f-cli/README.md; do
  [ -f "$prefix/$file" ]
  expect_status $? "install: missing $file"
done
[ "$("$prefix/bin/p2f-cli" p2f -h=1)" == "&{true}" ]
expect_status $? "install: the installed program does not answer"
finish
