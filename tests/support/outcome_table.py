"""The table of outcomes (tests/expected/outcomes.tsv), as the Python
runners read it: the same fields and escapes as tests/support/outcomes.sh
and tests/support/outcome_table.cpp read."""

import pathlib

EXPECTED = pathlib.Path(__file__).resolve().parent.parent / "expected"
LONG_TOKEN = "long" * 25000


def unescaped(field):
    """\\n as a line feed, \\\\ as a backslash, {long} as the long token."""
    field = field.replace("{long}", LONG_TOKEN)
    text, at = [], 0
    while at < len(field):
        if field[at] != "\\":
            text.append(field[at])
        elif field[at + 1:at + 2] in ("n", "\\"):
            text.append("\n" if field[at + 1] == "n" else "\\")
            at += 1
        else:
            raise ValueError(f"outcome table: an unknown escape in {field!r}")
        at += 1
    return "".join(text)


def outcomes():
    """The rows by name, each a dict: runs (a set), stream (1 or 2), status,
    answer (bytes) and arguments (a list of strings)."""
    root_help = (EXPECTED / "root_help.txt").read_text()
    p2f_help = (EXPECTED / "p2f_help.txt").read_text()
    texts = {"{root help}": root_help, "{p2f help}": p2f_help,
             "{root usage}": root_help.split("\n")[0] + "\n",
             "{p2f usage}": p2f_help.split("\n")[0] + "\n"}
    rows = {}
    for line in (EXPECTED / "outcomes.tsv").read_text().splitlines():
        if not line or line.startswith("#"):
            continue
        name, runs, stream, status, answer, *arguments = line.split("\t")
        for placeholder, text in texts.items():
            answer = answer.replace(placeholder, text)
        rows[name] = {"runs": set(runs.split(",")) - {"-"}, "stream": int(stream),
                      "status": int(status), "answer": unescaped(answer).encode(),
                      "arguments": [unescaped(a) for a in arguments]}
    return rows
