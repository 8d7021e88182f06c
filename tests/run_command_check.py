#!/usr/bin/env python3
"""Checks ./run as a newcomer meets it, in a copy of the tree with no build:
- with standard error on a terminal, it names each step it takes (set-up,
  configuring, building) there, one line each, and the program's answer
  still comes alone on standard output;
- on a build that is current it names nothing;
- with both streams redirected to files, they hold only the program's bytes,
  whether it configures, builds or only runs, and $? is the program's status.

Usage: tests/run_command_check.py [TREE]   (default: this tree)
"""

import os
import pathlib
import pty
import shutil
import subprocess
import sys
import tempfile
import threading

TREE = pathlib.Path(sys.argv[1] if len(sys.argv) > 1
                    else pathlib.Path(__file__).parent.parent).resolve()
# The answers the runs below ask for, from the table of outcomes.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent / "support"))
import outcome_table  # noqa: E402 (found through the path set just above)
OUTCOMES = outcome_table.outcomes()
FAILURE, FAILING = (OUTCOMES["failure-yes-word"][k] for k in ("answer", "arguments"))
PARSED, PARSING = (OUTCOMES["parsed"][k] for k in ("answer", "arguments"))
STEPS = [
    b"run: checking the packages the build needs (apt-get build-dep installs what is missing)",
    b"run: configuring build/release",
    b"run: building build/release/p2f-cli",
]
failures = []


def expect(what, got, wanted):
    if got != wanted:
        failures.append(f"{what}:\n  got    {got!r}\n  wanted {wanted!r}")


def on_terminal(copy, *args):
    """./run ARGS with standard error on a terminal and standard output on a
    pipe: its status, its standard output and the lines of the terminal."""
    primary, secondary = pty.openpty()
    seen = bytearray()

    def drain():
        while True:
            try:
                chunk = os.read(primary, 4096)
            except OSError:  # the terminal's last holder has closed it
                return
            if not chunk:
                return
            seen.extend(chunk)

    reader = threading.Thread(target=drain)
    reader.start()
    done = subprocess.run([str(copy / "run"), *args], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=secondary, timeout=900, check=False)
    os.close(secondary)
    reader.join()
    os.close(primary)
    return done.returncode, done.stdout, bytes(seen).replace(b"\r\n", b"\n").splitlines()


def redirected(copy, *args):
    """./run ARGS 2>err >out: its status and the two files' bytes."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run([str(copy / "run"), *args], stdin=subprocess.DEVNULL, stdout=out,
                                stderr=err, timeout=900, check=False).returncode
        out.seek(0)
        err.seek(0)
        return status, out.read(), err.read()


def main():
    with tempfile.TemporaryDirectory(prefix="p2f-run-") as scratch:
        copy = pathlib.Path(scratch) / "tree"
        shutil.copytree(TREE, copy, ignore=shutil.ignore_patterns("build", ".git"), symlinks=True)

        status, out, lines = on_terminal(copy, *PARSING)
        expect("a first run on a terminal: status", status, 0)
        expect("a first run on a terminal: standard output", out, PARSED)
        expect("a first run on a terminal: its steps", lines, STEPS)

        status, out, lines = on_terminal(copy, *FAILING)
        expect("a run on a current build, on a terminal: status", status, 255)
        expect("a run on a current build, on a terminal: standard output", out, b"")
        expect("a run on a current build, on a terminal: what it shows", lines,
               FAILURE.splitlines())

        (copy / "app" / "main.cpp").touch()
        expect("a run that rebuilds, into files", redirected(copy, *PARSING), (0, PARSED, b""))

        shutil.rmtree(copy / "build")
        expect("a first run, into files", redirected(copy, *FAILING),
               (255, b"", FAILURE))

    if failures:
        print("\n".join(failures), file=sys.stderr)
        return 1
    print("./run: steps shown on a terminal, and only the program's bytes in files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
