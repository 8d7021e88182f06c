#!/usr/bin/env python3
"""Drives the completions of bash, zsh and fish through each shell's own
completion machinery, and checks that each offers exactly the words that
the program accepts.

The oracle is the program's exit status: a word may be offered where the
program, run with the words before the cursor and that word, exits 0. Which
words there are to offer is the completions' rule: p2f where a plain word
can follow; --help, -h and --version once a "-" is typed, or with nothing
typed where no plain word can follow; the twelve boolean words after a word
that names p2f's option up to its first "=".

The lines come from a small alphabet of named words, each with its spelling
in the shell and the word the shell passes: program, then two or three of
them, the last being the word at the cursor, so that every kind of word
meets every place. A table of rows adds the lines that once went wrong,
each with the words it must offer. The shells:
- bash, interactive on a terminal, as readline calls the function on TAB,
  with "=" in COMP_WORDBREAKS and without;
- zsh, interactive under zpty with compinit and its default styles; what
  compadd is given is read through compadd -O;
- fish, through complete -C.
The program is found on PATH through a folder of its own; the rows whose
program path holds a blank run with no p2f-cli on PATH at all.

Usage: tests/completion_sweep.py PROGRAM COMPLETIONS_DIR [SHELL...]
"""

import itertools
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import tty

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent / "support"))
from terminal import MARK, MARK_ESCAPED, SHELLS, Terminal  # noqa: E402

BOOLEAN_WORDS = ["1", "t", "T", "TRUE", "true", "True", "0", "f", "F", "FALSE", "false", "False"]
HYPHEN_WORDS = ["--help", "-h", "--version"]
OPTION_VALUE = re.compile(r"-+(help|h)=")
# What follows p2f where nothing or a "-" is typed: every hyphen word.
AFTER_P2F = " ".join(HYPHEN_WORDS)


class Word:
    """A word of the alphabet: its name, how it is typed (in bash and zsh,
    and in fish, whose quoting differs), and the word the shell passes."""

    def __init__(self, name, typed, passed, fish=None):
        self.name, self.typed, self.passed = name, typed, passed
        self.fish = typed if fish is None else fish


# Words before the cursor: the subcommand plain and quoted, "--" quoted, a
# quoted word with blanks in it, a line feed inside a word, a backslash, an
# option whose value is a boolean word in another case, $(...) and $X (the
# shells set X=p2f: a script that expanded it would see the subcommand).
EARLIER = [
    Word("plain", "p2f", "p2f"),
    Word("single-quoted", "'p2f'", "p2f"),
    Word("double-quoted end", '"--"', "--"),
    Word("blanks inside", "'a -h b'", "a -h b"),
    Word("line feed inside", "'y\n-h'", "y\n-h"),
    Word("backslashes", "p\\2\\f", "p2f", fish="\\p2f"),
    Word("ansi-c quoted", "$'-h\\x3dtRUE'", "-h=tRUE", fish="-h\\x3dtRUE"),
    Word("quoted option", '"-h=1"', "-h=1"),
    Word("substitution", "$(touch F)", "$(touch F)"),
    Word("variable", "$X", "$X"),
    Word("short name's value", "--h=1", "--h=1"),
    Word("three hyphens", "---help", "---help"),
    Word("name in capitals", "--HELP", "--HELP"),
]
# Words at the cursor, as typed so far.
CURRENT = [
    Word("nothing", "", ""),
    Word("hyphen", "-", "-"),
    Word("open single quote", "'p", "p"),
    Word("open double quote", '"-h=', "-h="),
    Word("value start", "-h=T", "-h=T"),
    Word("value holding =", "-h==Tr", "-h==Tr"),
    Word("second =", "--help=x=Tr", "--help=x=Tr"),
    Word("near miss", "--help=tR", "--help=tR"),
    Word("open ansi-c quote", "$'--he", "--he", fish="--he"),
    Word("two hyphens, short name", "--h=T", "--h=T"),
    Word("three hyphens, short name", "---h=", "---h="),
    Word("one hyphen, long name", "-help=f", "-help=f"),
    Word("three hyphens, long name", "---help=", "---help="),
    Word("name in capitals", "--HELP=T", "--HELP=T"),
    Word("short name in capitals", "-H=t", "-H=t"),
    Word("name in mixed case", "--Help", "--Help"),
    Word("value in other case", "-h=tRu", "-h=tRu"),
    Word("pattern character ?", "-h=?", "-h=?"),
    Word("pattern character *", "--h*", "--h*"),
]
PROGRAM_NAME = Word("name", "p2f-cli", "p2f-cli")
BLANK_PATH = Word("blank in path", "./x\\ y/p2f-cli", "./x y/p2f-cli")

# The lines that went wrong in a shell, each with what it must offer: (class,
# shells, the line as typed, where the cursor stands counted back from the
# end, the words that must be offered).
ROWS = [
    ("nothing typed, only hyphen words follow", "bash zsh fish", "p2f-cli p2f ", 0,
     AFTER_P2F),
    ("nothing typed, only hyphen words follow", "bash zsh fish", "p2f-cli x ", 0, "--help -h"),
    ("a value holding =", "bash zsh fish", "p2f-cli p2f -h==Tr", 0, ""),
    ("earlier words quoted", "bash zsh fish", "p2f-cli 'p2f' ", 0, AFTER_P2F),
    ("earlier words quoted", "bash zsh fish", "p2f-cli '--' ", 0, "p2f"),
    ("earlier words quoted", "bash zsh fish", "p2f-cli 'p2f' -", 0, AFTER_P2F),
    ("earlier words quoted", "bash zsh fish", "p2f-cli '--' p", 0, "p2f"),
    ("quoted words split at blanks", "bash zsh fish", "p2f-cli x 'a -h b' ", 0, "--help -h"),
    ("a blank in the program's path", "bash zsh fish", "./x\\ y/p2f-cli p2f ", 0,
     AFTER_P2F),
    ("a line feed inside a word", "bash zsh", "p2f-cli 'y\n-h' ", 0, "--help -h"),
    ("a line feed inside a word", "fish", "p2f-cli y\\n-h ", 0, "--help -h"),
    ("a quoted current word", "bash zsh fish", 'p2f-cli p2f "-h=', 0,
     " ".join("-h=" + w for w in BOOLEAN_WORDS)),
    ("a value with a second =", "bash zsh fish", "p2f-cli p2f --help=x=Tr", 0, ""),
    ("the cursor inside a word", "bash zsh", "p2f-cli p2f --hxyz", 3, "--help"),
    ("nothing is run", "bash zsh fish", "p2f-cli $(touch F) ", 0, "--help -h"),
    ("substitutions holding blanks", "bash zsh", "p2f-cli x $(: -h ) ", 0, "--help -h"),
    ("substitutions holding blanks", "bash zsh", "p2f-cli x <(: -h ) ", 0, "--help -h"),
    ("substitutions holding blanks", "bash zsh", "p2f-cli x ${X:-a -h} ", 0, "--help -h"),
    ("substitutions holding blanks", "bash zsh", "p2f-cli x \"$(: \")\" -h)\" ", 0, "--help -h"),
    ("substitutions holding blanks", "zsh", "p2f-cli x `: -h ` ", 0, "--help -h"),
    ("substitutions holding blanks", "fish", "p2f-cli x (: -h ) ", 0, "--help -h"),
    ("the program named through ~ or $HOME", "bash zsh fish", "~/bin/p2f-cli p2f ", 0,
     AFTER_P2F),
    ("the program named through ~ or $HOME", "bash zsh fish", "$HOME/bin/p2f-cli p2f --versio", 0,
     "--version"),
    ("a path that names no program", "bash zsh fish", "./nope/p2f-cli p2f ", 0,
     AFTER_P2F),
    ("a word of many bytes and fewer characters", "fish", "p2f-cli x" + "\u00e9" * 65536 + " ",
     0, "--help -h"),
    ("long lines", "fish", "p2f-cli " + "wxyz " * 40000, 0, "--help -h"),
    ("long lines", "bash zsh", "p2f-cli p2f " + "-h " * 300 + "--versio", 0, "--version"),
    ("a line continuation before the words", "fish", "p2f-cli \\\np2f --versio", 0, "--version"),
]
# The rows run behind another command (bash-completion's _command_offset),
# in bash with bash-completion loaded: (the line, the words it must offer).
BEHIND = [
    ("sudo p2f-cli p2f -h=", " ".join("-h=" + w for w in BOOLEAN_WORDS)),
    ("sudo p2f-cli p2f -h=tr", "-h=true"),
    ('sudo p2f-cli p2f "-h=fa', "-h=false"),
    ("command p2f-cli p2f --help=T", "--help=T --help=TRUE --help=True"),
    ("time p2f-cli p2f --h", "--help"),
    ("sudo p2f-cli x $(: -h ) ", "--help -h"),
    ("p2f-cli p2f -h=fa", "-h=false"),
]


class Oracle:
    """What the program answers, each line asked once."""

    def __init__(self, program):
        self.program, self.answers = program, {}

    def accepts(self, words):
        key = tuple(words)
        if key not in self.answers:
            self.answers[key] = subprocess.run([self.program, *words], stdin=subprocess.DEVNULL,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                               check=False).returncode == 0
        return self.answers[key]

    def offers(self, before, current):
        """The words to offer after BEFORE with CURRENT typed."""
        option = OPTION_VALUE.match(current)
        if option:
            end = current.index("=") + 1
            words = [current[:end] + w for w in BOOLEAN_WORDS if w.startswith(current[end:])]
        elif current.startswith("-"):
            words = [w for w in HYPHEN_WORDS if w.startswith(current)]
        else:
            words = ["p2f"] if "p2f".startswith(current) else []
        offered = {w for w in words if self.accepts(before + [w])}
        if not current and not offered:
            offered = {w for w in HYPHEN_WORDS if self.accepts(before + [w])}
        return offered


class Case:
    def __init__(self, label, typed, expected, back=0, blank_path=False):
        self.label, self.typed, self.expected, self.back = label, typed, expected, back
        self.blank_path = blank_path


def sweep_cases(oracle, shell):
    """The alphabet's lines, then the table's rows, for one shell."""
    spelling = (lambda w: w.fish) if shell == "fish" else (lambda w: w.typed)
    cases = []
    for first in (PROGRAM_NAME, BLANK_PATH):
        for count in (1, 2):
            # The blank path meets every word once, in lines of three words.
            if first is BLANK_PATH and count == 2:
                continue
            for earlier in itertools.product(EARLIER, repeat=count):
                for current in CURRENT:
                    if shell == "fish" and current.name == "open ansi-c quote":
                        continue
                    typed = " ".join(spelling(w) for w in (first, *earlier, current))
                    label = " · ".join(w.name for w in (*earlier, current))
                    expected = oracle.offers([w.passed for w in earlier], current.passed)
                    cases.append(Case(f"{first.name}: {label}", typed, expected,
                                      blank_path=first is BLANK_PATH))
    for label, shells, typed, back, words in ROWS:
        if shell in shells.split():
            cases.append(Case(f"row: {label}", typed, set(words.split()), back,
                              blank_path=typed.startswith("./")))
    return cases


def keys(case):
    """The keys that type the line: a line feed inside it through
    quoted-insert (Ctrl-V), then the cursor moved back, then TAB."""
    return case.typed.replace("\n", "\x16\n") + "\x1b[D" * case.back + "\t"


def bash_words(case, record):
    """The full words that bash's replies make: readline replaces $2, the
    end of the word at the cursor, with each reply; what stays before it is
    plain text or an open quote."""
    typed_end, *replies = record.split("\0")[:-1] or [""]
    current = case.typed[: len(case.typed) - case.back].rsplit(" ", 1)[-1]
    if not current.endswith(typed_end):
        return {f"<$2 is {typed_end!r}>"}
    kept = current[: len(current) - len(typed_end)]
    if kept in ("'", '"', "$'"):
        kept = ""
    elif not re.fullmatch(r"[-=\w]*", kept):
        return {f"<$2 leaves {kept!r}>"}
    return {kept + r for r in replies}


# What each shell runs for a name that names no program: it leaves a file
# H, which no completion may make it leave.
HANDLERS = {
    "bash": 'command_not_found_handle() { : >"$HOME/H"; return 127; }; ',
    "zsh": 'command_not_found_handler() { : >"$HOME/H"; return 127 }\n',
    "fish": 'function fish_command_not_found; touch $HOME/H; end\n',
}


def run_bash(completions, cases, env, work, breaks, behind=False):
    """bash with the user's own options set: matching regardless of case, a
    glob that matches nothing an error, and unset variables an error. Behind
    another command, bash-completion is loaded, and the completions of
    sudo, command and time (its _command_offset) call p2f-cli's: what is
    recorded is what bash was given and left by the first completion it
    called."""
    out = work / "bash.out"
    setup = (f"bind 'set bell-style none'; PS1=; {HANDLERS['bash']}")
    commands = "p2f-cli"
    if behind:
        setup += ("source /usr/share/bash-completion/bash_completion; "
                  "_completion_loader sudo; ")
        commands += " sudo command time"
    setup += (f"source {completions / 'p2f-cli.bash'}; "
              "declare -A __sweep_f; __sweep_depth=0; "
              f"for __sweep_c in {commands}; do __sweep_s=$(complete -p $__sweep_c); "
              "__sweep_s=${__sweep_s#*-F }; __sweep_f[$__sweep_c]=${__sweep_s%% *}; "
              "complete -F __sweep $__sweep_c; done; "
              "__sweep() { __sweep_depth=$((__sweep_depth + 1)); "
              "\"${__sweep_f[${1##*/}]}\" \"$@\"; "
              "__sweep_depth=$((__sweep_depth - 1)); [[ $__sweep_depth != 0 ]] && return; "
              f"printf '%s\\0' \"$2\" \"${{COMPREPLY[@]}}\" >{out}; "
              f"printf '{MARK_ESCAPED}'; }}; ")
    if not breaks:
        setup += "COMP_WORDBREAKS=${COMP_WORDBREAKS//=}; "
    if not behind:
        setup += "shopt -s nocasematch failglob; set -u; "
    return drive([SHELLS["bash"], "--norc", "--noprofile", "-i"], setup, cases, env, work, out,
                 bash_words, "\x05\x15")


def run_zsh(completions, cases, env, work):
    out = work / "zsh.out"
    inner = work / "zshrc"
    inner.write_text(f"""PS1=''; unsetopt beep
{HANDLERS["zsh"]}fpath=({completions} $fpath); autoload -Uz compinit; compinit -u -D
compadd() {{
  if [[ ${{@[1,(i)(-|--)]}} == *-(O|A|D)\\ * ]]; then builtin compadd "$@"; return; fi
  local -a got; builtin compadd -O got "$@"
  local word; for word in "${{got[@]}}"; do print -rn -- "${{(Q)IPREFIX}}$word"$'\\0' >> {out}; done
  builtin compadd "$@"
}}
__sweep_done() {{ BUFFER=; print -n '{MARK}'; }}
zle -N __sweep_done; bindkey '^X%' __sweep_done
""")
    # zpty starts the interactive zsh; this one passes keys and output on.
    driver = work / "driver.zsh"
    driver.write_text(f"""zmodload zsh/zpty
zpty -b s {SHELLS["zsh"]} -f -i
zpty -w -n s "source {inner}; print -n '{MARK_ESCAPED}'"$'\\n'
zpty -r s line '*{MARK}'
print -n '{MARK}'
while IFS= read -r -d $'\\0' keys; do
  : > {out}
  zpty -w -n s "$keys"$'\\C-x%'
  zpty -r s line '*{MARK}' || break
  print -rn -- "$(<{out})"
  print -n '{MARK}'
done
""")
    terminal = Terminal([SHELLS["zsh"], "-f", str(driver)], env, work)
    # The driver reads the keys from its terminal: no line discipline edits
    # them once raw mode is set.
    tty.setraw(terminal.fd)
    got = []
    if terminal.wait_for(MARK) is None:
        sys.exit("completion sweep: zsh did not start")
    for case in cases:
        terminal.send(keys(case) + "\0")
        record = terminal.wait_for(MARK, 5)
        if record is None:
            break
        # Each word compadd is given ends in a NUL: an empty word given to it
        # is a word offered, and a fault.
        got.append(set(record.split("\0")[:-1]))
    terminal.close()
    return got + [None] * (len(cases) - len(got))


def drive(argv, setup, cases, env, work, out, words_of, clear):
    terminal = Terminal(argv, env, work)
    terminal.send(setup + f"printf '{MARK_ESCAPED}'\n")
    terminal.wait_for(MARK)
    got = []
    for case in cases:
        out.unlink(missing_ok=True)
        terminal.send(keys(case))
        # A shell that does not answer ends the run: the rest come as none.
        if terminal.wait_for(MARK, 5) is None:
            break
        got.append(words_of(case, out.read_text()))
        terminal.send(clear)
    terminal.close()
    return got + [None] * (len(cases) - len(got))


def run_fish(completions, cases, env, work):
    lines = work / "fish.lines"
    lines.write_text("".join(c.typed + "\0" for c in cases))
    script = (HANDLERS["fish"] + f"source {completions / 'p2f-cli.fish'}\n"
              f"while read -z -l line\n"
              f"    printf '%s\\0' (complete -C $line | string replace -r '\\t.*' '')\n"
              f"    printf '{MARK}'\n"
              f"end < {lines}\n")
    done = subprocess.run([SHELLS["fish"], "--no-config", "-c", script], env=env, cwd=work,
                          capture_output=True, text=True, check=False, timeout=600)
    records = done.stdout.split(MARK)[: len(cases)]
    got = [{w for w in r.split("\0") if w} for r in records]
    if done.stderr:
        got = [None] * len(cases)
        print(f"fish wrote to the terminal: {done.stderr[:500]!r}")
    return got + [None] * (len(cases) - len(got))


def main():
    program, completions = os.path.realpath(sys.argv[1]), pathlib.Path(sys.argv[2]).resolve()
    shells = sys.argv[3:] or ["bash", "zsh", "fish"]
    if len(shells) > 1:
        return side_by_side(shells)
    oracle = Oracle(program)
    failures = 0
    with tempfile.TemporaryDirectory(prefix="p2f-sweep-") as scratch:
        work = pathlib.Path(scratch)
        # Two folders for PATH: one with the program under test, one with
        # nothing but what the shells need from it.
        (work / "bin").mkdir()
        (work / "bin" / "p2f-cli").symlink_to(program)
        (work / "x y").mkdir()
        (work / "x y" / "p2f-cli").symlink_to(program)
        (work / "tools").mkdir()
        for tool in ("getconf",):
            if shutil.which(tool):
                (work / "tools" / tool).symlink_to(shutil.which(tool))
        for shell in shells:
            cases = sweep_cases(oracle, shell)
            runs = [(shell, None)] if shell != "bash" else [("bash, = breaking words", True),
                                                            ("bash, = not breaking words", False),
                                                            ("bash, behind another command", True)]
            for title, breaks in runs:
                got = []
                behind = title.endswith("another command")
                for blank_path in (False, True):
                    part = ([c for c in cases if c.blank_path == blank_path] if not behind else
                            [Case("behind: " + t, t, set(w.split())) for t, w in BEHIND
                             if not blank_path])
                    path = (f"{work / 'bin'}:" if not blank_path else "") + str(work / "tools")
                    env = {"HOME": str(work), "TERM": "xterm", "PATH": path, "X": "p2f",
                           "LANG": "C.UTF-8"}
                    if not part:
                        continue
                    if shell == "bash":
                        offered = run_bash(completions, part, env, work, breaks, behind)
                    elif shell == "zsh":
                        offered = run_zsh(completions, part, env, work)
                    else:
                        offered = run_fish(completions, part, env, work)
                    got += list(zip(part, offered))
                wrong = [(c, o) for c, o in got if o != c.expected]
                if (work / "F").exists():
                    print(f"{title}: a completion ran $(touch F)")
                    wrong.append((Case("$(touch F) ran", "", set()), {"F"}))
                    (work / "F").unlink()
                if (work / "H").exists():
                    print(f"{title}: a completion ran the handler of names that name no program")
                    wrong.append((Case("the handler ran", "", set()), {"H"}))
                    (work / "H").unlink()
                failures += len(wrong)
                print(f"{title}: {len(got) - len(wrong)} of {len(got)} lines offer "
                      "what the program accepts")
                for case, offered in wrong[:12]:
                    shown = ("nothing came" if offered is None
                             else " ".join(w or "''" for w in sorted(offered)) or "nothing")
                    wanted = " ".join(sorted(case.expected)) or "nothing"
                    print(f"  {case.label}: {case.typed!r}: wanted {wanted}, got {shown}")
    return 1 if failures else 0


def side_by_side(shells):
    # One sweep of this script for each shell, all at once, in folders of
    # their own; their reports follow one another in the shells' order.
    sweeps = [subprocess.Popen([sys.executable, __file__, sys.argv[1], sys.argv[2], shell],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
              for shell in shells]
    failed = False
    for sweep in sweeps:
        report, _ = sweep.communicate()
        sys.stdout.write(report.decode(errors="replace"))
        failed |= sweep.returncode != 0
    sys.stdout.flush()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
