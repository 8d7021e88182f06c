#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that the tree holds what
# a user expects, and that the installed program runs.
# Usage: install_check.sh BUILD_DIR ZSH_COMPLETION_DIR LICENSE_INSTALLED(ON|OFF)
set -u
build="$1"
zsh_dir="$2"
license="$3"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "install failed"; exit 1; }
# shellcheck source=tools/report.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tools/report.sh"
expected=(bin/p2f-cli libexec/p2f-cli/p2f-cli-complete share/man/man1/p2f-cli.1 share/bash-completion/completions/p2f-cli
  "$zsh_dir/_p2f-cli" share/fish/vendor_completions.d/p2f-cli.fish share/doc/p2f-cli/README.md)
[ "$license" == ON ] && expected+=(share/doc/p2f-cli/LICENSE)
for file in "${expected[@]}"; do
  expect "install: missing $file" [ -f "$prefix/$file" ]
done
installed="$(cd "$prefix" && find . -type f | sort | sed 's|^\./||')"
expect "install: the tree holds other files:
$installed" [ "$installed" == "$(printf '%s\n' "${expected[@]}" | sort)" ]
# shellcheck source=tests/support/outcomes.sh
source "$(dirname "${BASH_SOURCE[0]}")/support/outcomes.sh"
load_outcomes "$(dirname "${BASH_SOURCE[0]}")/expected" || exit 1
outcome_arguments parsed-short-option
expect "install: the installed program does not answer" \
  [ "$("$prefix/bin/p2f-cli" "${args[@]}")"$'\n' == "${answer[parsed-short-option]}" ]
# The installed bash completion asks the installed engine, by the path
# that this install gave it.
engine="$prefix/libexec/p2f-cli/p2f-cli-complete"
for script in share/bash-completion/completions/p2f-cli "$zsh_dir/_p2f-cli" \
  share/fish/vendor_completions.d/p2f-cli.fish; do
  expect "install: $script does not name the installed engine" grep -qF "'$engine'" "$prefix/$script"
done
# Behind "--versio" only the built-in request can follow, whatever options
# the schema declares.
offered="$(bash -c 'source "$1"; COMP_LINE="p2f-cli p2f --versio" COMP_POINT=20 _p2f_cli p2f-cli --versio p2f
  printf "%s\n" "${COMPREPLY[@]}"' _ "$prefix/share/bash-completion/completions/p2f-cli")"
expect "install: the installed bash completion offers '$offered' after 'p2f-cli p2f --versio'" \
  [ "$offered" == --version ]
finish
