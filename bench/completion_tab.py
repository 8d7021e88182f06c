#!/usr/bin/env python3
"""Times one TAB in bash, zsh and fish, as a user presses it: each shell
interactive on a terminal of its own, the completion loaded as its file,
the line typed, then TAB and a key bound to print a mark. The time is from
the TAB to the mark, so it holds the completion and what the shell draws
for it.

Beside each TAB, in the same run, the floor: the same shell and line with a
completion that offers the same words as constants and runs nothing. What
the completion itself costs is the TAB less the floor: the target is under
5 ms for every line in every shell.

The lines: "p2f-cli p2f" and then "-h=1" until the line has 10, 100 or
1,000 words, with the cursor after a last "-h=" (twelve candidates) or on
an empty word; and the same with every word quoted ('p2f' '-h=1' ... '-h=).
Each figure is the median of ROUNDS TABs (at least 5). It reports; it
asserts no time.

Usage: bench/completion_tab.py [--rounds N] [--completions DIR] [--program PATH] [SHELL...]
  --completions  the folder of the three completion files (build/release/completions,
                 which ask build/release/p2f-cli-complete)
  --program      the p2f-cli on the shells' PATH (build/release/p2f-cli)
"""

import argparse
import os
import pathlib
import statistics
import sys
import tempfile
import time

sys.dont_write_bytecode = True
ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "support"))
from terminal import MARK, MARK_ESCAPED, SHELLS, Terminal  # noqa: E402

DONE = "\x18%"  # Ctrl-X %, bound in each shell to print the mark
LOAD = "\x18&"  # Ctrl-X &, bound to put the line of the file "line" on the command line


BOOLEAN_WORDS = ["1", "t", "T", "TRUE", "true", "True", "0", "f", "F", "FALSE", "false", "False"]


def floor_completions(folder, cursor, quoted):
    """The three floor completions for one kind of line, in FOLDER: the
    words the completion offers there, as constants. bash's replace
    readline's text, which is what follows "=" or the open quote."""
    if cursor == "after -h=":
        words = ["-h=" + w for w in BOOLEAN_WORDS]
        replies = words if quoted else BOOLEAN_WORDS
    else:
        words = replies = ["-h", "--help", "--version"]
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "p2f-cli.bash").write_text(
        f"_p2f_cli() {{ COMPREPLY=({' '.join(replies)}); }}\ncomplete -F _p2f_cli p2f-cli\n")
    (folder / "_p2f-cli").write_text(f"#compdef p2f-cli\ncompadd -- {' '.join(words)}\n")
    (folder / "p2f-cli.fish").write_text(
        f"function __p2f_cli_complete\n    printf '%s\\n' {' '.join(words)}\nend\n"
        "complete -c p2f-cli -f -a '(__p2f_cli_complete)'\n")
    return folder


def setup(shell, completions):
    """The shell's command line, and what it runs first: the completion,
    the key that prints the mark, no bell."""
    if shell == "bash":
        return ([SHELLS["bash"], "--norc", "--noprofile", "-i"],
                f"PS1=; bind 'set bell-style none'; source {completions / 'p2f-cli.bash'}; "
                f"bind -x '\"\\C-x%\": printf \"{MARK_ESCAPED}\"'; "
                "bind -x '\"\\C-x&\": READLINE_LINE=$(<line); READLINE_POINT=${#READLINE_LINE}'\n",
                "\x05\x15")
    if shell == "zsh":
        return ([SHELLS["zsh"], "-f", "-i"],
                f"PS1=; unsetopt beep; fpath=({completions} $fpath); "
                "autoload -Uz compinit; compinit -u -D; "
                f"__done() {{ print -n '{MARK_ESCAPED}' }}; zle -N __done; bindkey '^X%' __done; "
                "__load() { BUFFER=$(<line); CURSOR=$#BUFFER }; zle -N __load; "
                "bindkey '^X&' __load\n", "\x15")
    return ([SHELLS["fish"], "--no-config", "-i"],
            f"function fish_prompt; end; set -g fish_autosuggestion_enabled 0; "
            f"source {completions / 'p2f-cli.fish'}; bind \\cx% 'printf \"{MARK_ESCAPED}\"'; "
            "bind \\cx\\& 'commandline -r -- (string collect < line); "
            "commandline -f end-of-line'\n", "\x03")


def line(words, cursor, quoted):
    quote = "'" if quoted else ""
    parts = ["p2f-cli", f"{quote}p2f{quote}"] + [f"{quote}-h=1{quote}"] * (words - 2)
    if cursor == "after -h=":
        parts[-1] = f"{quote}-h="
    else:
        parts[-1] += " "
    return " ".join(parts)


def time_tabs(shell, completions, env, work, rounds, lines):
    argv, first, clear = setup(shell, completions)
    terminal = Terminal(argv, env, work)
    terminal.send(first + f"printf '{MARK_ESCAPED}'\n")
    if terminal.wait_for(MARK) is None:
        sys.exit(f"completion_tab: {shell} did not start")
    figures = {}
    for key in lines:
        times = []
        (work / "line").write_text(line(*key))
        for _ in range(rounds):
            # The line is put there whole: typed key by key, a long one
            # takes fish seconds to draw.
            terminal.send(LOAD + DONE)
            terminal.wait_for(MARK, 60)
            start = time.perf_counter()
            terminal.send("\t" + DONE)
            if terminal.wait_for(MARK, 60) is None:
                sys.exit(f"completion_tab: {shell} did not finish a TAB on {key}")
            times.append(time.perf_counter() - start)
            terminal.send(clear)
            time.sleep(0.05)
        figures[key] = statistics.median(times)
    terminal.close()
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--completions", default=str(ROOT / "build" / "release" / "completions"))
    parser.add_argument("--program", default=str(ROOT / "build" / "release" / "p2f-cli"))
    parser.add_argument("shells", nargs="*", default=["bash", "zsh", "fish"])
    args = parser.parse_args()
    if args.rounds < 5:
        parser.error("--rounds: at least 5")
    completions = pathlib.Path(args.completions).resolve()
    lines = [(words, cursor, quoted) for quoted in (False, True)
             for cursor in ("after -h=", "on an empty word") for words in (10, 100, 1000)]
    print(f"one TAB, median of {args.rounds}, on {len(os.sched_getaffinity(0))} cores; "
          f"completions: {completions}")
    with tempfile.TemporaryDirectory(prefix="p2f-tab-") as scratch:
        work = pathlib.Path(scratch)
        (work / "bin").mkdir()
        (work / "bin" / "p2f-cli").symlink_to(pathlib.Path(args.program).resolve())
        env = {"HOME": str(work), "TERM": "xterm", "PATH": f"{work / 'bin'}:/usr/bin:/bin",
               "LANG": "C.UTF-8"}
        results, floors = {}, {}
        for shell in args.shells:
            results[shell] = time_tabs(shell, completions, env, work, args.rounds, lines)
            floors[shell] = {}
            for cursor in ("after -h=", "on an empty word"):
                for quoted in (False, True):
                    kind = [key for key in lines if key[1:] == (cursor, quoted)]
                    folder = floor_completions(work / f"floor-{len(floors[shell])}", cursor,
                                               quoted)
                    floors[shell].update(time_tabs(shell, folder, env, work, args.rounds, kind))
    print("TAB / floor, and the completion's own share (TAB less floor), in ms:")
    print(f"{'words':>6} {'cursor':<17} {'quoted':<7}"
          + "".join(f"{s:>22}" for s in args.shells))
    missed = 0
    for key in lines:
        words, cursor, quoted = key
        cells = ""
        for shell in args.shells:
            tab, floor = results[shell][key] * 1000, floors[shell][key] * 1000
            missed += tab - floor >= 5
            cells += f"{tab:>8.1f} /{floor:>6.1f} ={tab - floor:>5.1f}"
        print(f"{words:>6} {cursor:<17} {'yes' if quoted else 'no':<7}{cells}")
    print(f"completion's own share under 5 ms: {len(lines) * len(args.shells) - missed} of "
          f"{len(lines) * len(args.shells)} lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
