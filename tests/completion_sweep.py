#!/usr/bin/env python3
"""Sweeps the completions of bash, zsh and fish over many command lines and
compares what each offers with what the grammar accepts.

The oracle is the grammar, transcribed here (as tests/support/literal_grammar
transcribes it for the grammar tests) and checked against the program on
every line it judges: a spelling may come next where the line with it added
does not fail. So after a word that fails the line only the help request is
offered, and only before the first "--", where it is still read.

The spellings the scripts offer: the subcommand p2f, the requests --help,
-h and --version, and after an option named help or h behind hyphens and
"=", the twelve boolean words. For the next word, what a script offers on
an empty word and on "-" together must be the oracle's set; after "--help=",
"-h=" or "---h=", its boolean words must be the oracle's.

The lines: every line of up to two words drawn from the near misses of the
schema's names (so every word of them after the program's name, after p2f
and after "--" too). bash runs its function as bash calls it (COMP_LINE,
COMP_POINT), zsh its function with the completion system's builtins
replaced by ones that print what they are given, fish its own
`complete -C`: one process per shell.

Usage: tests/completion_sweep.py PROGRAM COMPLETIONS_DIR
"""

import concurrent.futures
import pathlib
import re
import subprocess
import sys
import tempfile

PROGRAM, COMPLETIONS = sys.argv[1], pathlib.Path(sys.argv[2])
BOOLEAN_WORDS = ["1", "t", "T", "TRUE", "true", "True", "0", "f", "F", "FALSE", "false", "False"]
SPELLINGS = ["p2f", "--help", "-h", "--version"]
VALUE_STARTS = ["--help=", "-h=", "---h="]
# Near misses of the schema's names and the built-in requests, with the
# words that change how the rest is read.
ALPHABET = [
    "p2f", "p2", "p2fx", "P2F", "xp2f", "x", "-", "--", "---",
    "-h", "--help", "---help", "-help", "--h", "-H", "--HELP", "--hel", "--helpx", "-hx",
    "--help=", "--help=1", "--help=False", "--help=yes", "-h=", "-h=t", "-h=x", "--h=0",
    "---help=True", "-help=f",
    "--version", "-version", "---version", "--versio", "--version=1", "--Version",
    "--bogus", "-x", "p2f=1", "help", "version",
]


def option_value(token):
    """For an option of p2f (help or h behind hyphens): None when the token
    names another, else whether its value is a boolean word (or none)."""
    rest = token.lstrip("-")
    name, _, value = rest.partition("=")
    if name not in ("help", "h"):
        return None
    return value == "" or value in BOOLEAN_WORDS


def fails(tokens):
    """Whether the grammar fails the command line of these tokens."""
    selected = ended = surplus = False
    kind = None
    for token in tokens:
        if token == "--":
            ended = True
        elif ended or not token.startswith("-") or not token.strip("-"):
            if not selected:
                if token == "p2f":
                    selected = True
                    continue
                kind = "failed"
                break
            surplus = True
        elif token in ("-h", "--help"):
            kind = "help"
            break
        elif token == "--version":
            kind = "version"
            break
        elif not selected or not option_value(token):
            kind = "failed"
            break
    if kind is None and surplus:
        kind = "failed"
    if kind in ("failed", "version"):
        # A help request anywhere before the first "--" wins.
        before_end = tokens[: tokens.index("--")] if "--" in tokens else tokens
        if "-h" in before_end or "--help" in before_end:
            kind = "help"
    return kind == "failed"


def program_fails(tokens):
    return subprocess.run([PROGRAM, *tokens], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          check=False).returncode == 255


def cases():
    """(line, word being typed, what must be offered): for the next word,
    the spellings; after a value start, the boolean words."""
    lines = [[]] + [[a] for a in ALPHABET] + [[a, b] for a in ALPHABET for b in ALPHABET]
    for line in lines:
        yield line, "", {w for w in SPELLINGS if not fails(line + [w])}
        for start in VALUE_STARTS:
            yield line, start, {w for w in BOOLEAN_WORDS if not fails(line + [start + w])}


def check_oracle(all_cases):
    """The transcription agrees with the program on every line it judges."""
    judged = {tuple(line + [w]) for line, start, _ in all_cases
              for w in (SPELLINGS if not start else [start + "true", start + "yes"])}
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        answers = dict(zip(judged, pool.map(program_fails, judged)))
    return [list(t) for t, failed in answers.items() if failed != fails(list(t))]


def bash_offers(all_cases, work):
    script = [f"source {COMPLETIONS / 'p2f-cli.bash'}", "COMP_WORDBREAKS=$' \\t\\n\"\\'><=;|&(:'"]
    for index, (line, start, _) in enumerate(all_cases):
        for typed in ([start] if start else ["", "-"]):
            text = " ".join(["p2f-cli", *line, typed])
            script.append(f"COMP_LINE='{text}'; COMP_POINT=${{#COMP_LINE}}; COMPREPLY=(); _p2f_cli; "
                          f"echo \"{index} ${{COMPREPLY[*]}}\"")
    return run_batch(["bash", "--norc", "--noprofile"], script, work / "sweep.bash")


# The completion system's builtins, as far as the zsh function uses them:
# each prints the candidates it is given that begin with what is typed.
ZSH_STUBS = r"""
setopt extendedglob
_describe() {
  local array=${@[-1]} item
  for item in "${(@P)array}"; do
    item=${item%%:*}
    [[ $item == ${PREFIX}* ]] && print -rn -- " $item"
  done
  return 0
}
compadd() {
  while [[ $1 != -- ]]; do shift; done
  shift
  local item
  for item; do [[ $item == ${PREFIX}* ]] && print -rn -- " $item"; done
  return 0
}
compset() { [[ $1 == -P && $PREFIX == *=* ]] && PREFIX=${PREFIX#*=}; return 0; }
"""


def zsh_offers(all_cases, work):
    # Sourcing the file also runs its function once, on no line.
    script = [ZSH_STUBS, f"words=(p2f-cli ''); CURRENT=2; source {COMPLETIONS / '_p2f-cli'} >/dev/null"]
    for index, (line, start, _) in enumerate(all_cases):
        for typed in ([start] if start else ["", "-"]):
            words = " ".join(f"'{w}'" for w in ["p2f-cli", *line, typed])
            script.append(f"words=({words}); CURRENT=${{#words}}; PREFIX='{typed}'; print -n {index}; "
                          "_p2f-cli; print")
    return run_batch(["zsh", "-f"], script, work / "sweep.zsh")


def fish_offers(all_cases, work):
    script = [f"source {COMPLETIONS / 'p2f-cli.fish'}"]
    for index, (line, start, _) in enumerate(all_cases):
        for typed in ([start] if start else ["", "-"]):
            text = " ".join(["p2f-cli", *line, typed])
            script.append(f"echo {index} (complete -C '{text}' | string replace -r '\\t.*' '')")
    return run_batch(["fish", "--no-config"], script, work / "sweep.fish")


def run_batch(shell, script, path):
    """Runs the script in one shell and gathers what each case offered."""
    path.write_text("\n".join(script) + "\n")
    done = subprocess.run([*shell, str(path)], capture_output=True, text=True, check=False, timeout=600)
    if done.returncode != 0 and not done.stdout:
        sys.exit(f"completion sweep: {shell[0]} failed: {done.stderr[:2000]}")
    offered = {}
    for row in done.stdout.splitlines():
        index, *words = row.split() or [""]
        if not index.isdigit():
            continue
        offered.setdefault(int(index), set()).update(words)
    return offered


def main():
    all_cases = list(cases())
    wrong = check_oracle(all_cases)
    if wrong:
        print("completion sweep: the grammar's transcription differs from the program on:", file=sys.stderr)
        for tokens in wrong[:20]:
            print(f"  {tokens}", file=sys.stderr)
        return 1
    failures = 0
    with tempfile.TemporaryDirectory(prefix="p2f-sweep-") as scratch:
        work = pathlib.Path(scratch)
        for shell, offers in (("bash", bash_offers), ("zsh", zsh_offers), ("fish", fish_offers)):
            offered = offers(all_cases, work)
            differ = []
            for index, (line, start, expected) in enumerate(all_cases):
                # Behind the option, as fish and bash without "=" in its word
                # breaks offer them, or bare.
                got = {re.sub(r"^-+(help|h)=", "", w) for w in offered.get(index, set())}
                if got != expected:
                    differ.append((line, start, expected, got))
            failures += len(differ)
            print(f"{shell}: {len(all_cases) - len(differ)} of {len(all_cases)} lines offer the grammar's set")
            for line, start, expected, got in differ[:10]:
                print(f"  p2f-cli {' '.join(line)} {start}|  wanted {sorted(expected)}, got {sorted(got)}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
