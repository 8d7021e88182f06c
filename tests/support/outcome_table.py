"""The table of outcomes (tests/expected/outcomes.tsv): its one reader.

The Python runners import it (outcomes()); the shell runners
(tests/support/outcomes.sh) and the C++ tests (tests/support/
outcome_table.cpp, from a folder the build makes) read its plain
expansion, which decodes nothing:

    python3 tests/support/outcome_table.py FOLDER [EXPECTED]

writes into FOLDER, from the table and the help texts in EXPECTED
(default: tests/expected)
    index             a line per row, in the table's order:
                      NAME<TAB>RUNS<TAB>STREAM<TAB>STATUS (RUNS as in the
                      table: separated by commas, or "-");
    NAME.answer       the answer's bytes, as they are;
    NAME.arguments    the arguments, each followed by a NUL byte.
A row the table cannot say is refused here, with its line number."""

import pathlib
import sys

EXPECTED = pathlib.Path(__file__).resolve().parent.parent / "expected"
LONG_TOKEN = "long" * 25000


class TableError(ValueError):
    """A row of the table that cannot be read, by its line."""


def unescaped(field, line):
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
            raise TableError(f"outcomes.tsv:{line}: an unknown escape, {field[at:at + 2]}")
        at += 1
    return "".join(text)


def outcomes(expected=EXPECTED):
    """The rows by name, in the table's order, each a dict: runs (a set),
    stream (1 or 2), status, answer (bytes) and arguments (a list of
    strings)."""
    root_help = (expected / "root_help.txt").read_text()
    p2f_help = (expected / "p2f_help.txt").read_text()
    texts = {"{root help}": root_help, "{p2f help}": p2f_help,
             "{root usage}": root_help.split("\n")[0] + "\n",
             "{p2f usage}": p2f_help.split("\n")[0] + "\n"}
    rows = {}
    lines = (expected / "outcomes.tsv").read_text().splitlines()
    for number, line in enumerate(lines, start=1):
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if (len(fields) < 5 or fields[2] not in ("1", "2") or not fields[3].isdigit()
                or fields[0] in rows):
            raise TableError(f"outcomes.tsv:{number}: not a row of name, runs, stream (1 or 2), "
                             f"status and answer, or a name given before: {line[:80]!r}")
        name, runs, stream, status, answer, *arguments = fields
        for placeholder, text in texts.items():
            answer = answer.replace(placeholder, text)
        rows[name] = {"runs": set(runs.split(",")) - {"-"}, "runs_field": runs,
                      "stream": int(stream), "status": int(status),
                      "answer": unescaped(answer, number).encode(),
                      "arguments": [unescaped(a, number) for a in arguments]}
    return rows


def expand(folder, expected=EXPECTED):
    """Writes the plain expansion of the table into folder."""
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    rows = outcomes(expected)
    index = []
    for name, row in rows.items():
        (folder / f"{name}.answer").write_bytes(row["answer"])
        (folder / f"{name}.arguments").write_bytes(
            b"".join(a.encode() + b"\0" for a in row["arguments"]))
        index.append(f"{name}\t{row['runs_field']}\t{row['stream']}\t{row['status']}\n")
    (folder / "index").write_text("".join(index))


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: outcome_table.py FOLDER [EXPECTED]")
    try:
        expand(sys.argv[1], pathlib.Path(sys.argv[2]) if len(sys.argv) == 3 else EXPECTED)
    except TableError as error:
        sys.exit(str(error))
