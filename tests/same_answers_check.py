#!/usr/bin/env python3
"""Runs two builds of the program on the same command lines and checks that
they answer byte for byte alike: standard output, standard error and the exit
status. The shipped build (musl) is compared with a glibc build, so that no
difference between the C libraries reaches the user.

Usage: same_answers_check.py SCHEMA_WORDS PROGRAM OTHER_PROGRAM [COUNT]
P2F_PROGRAM_UNDER_TEST in the environment, where set, names the program in
PROGRAM's place, as it does for the rest of the suite.
The command lines are drawn, with a fixed seed, from the tokens of the
schema and the grammar (SCHEMA_WORDS, the build's p2f-schema-words, prints
every command, built-in request, and option name behind one to three
hyphens with and without each value), from tokens of no schema that reach
every other outcome and every escape of the quoting, and from invocation
paths that reach every rule of the command name; a few are long enough to
cross the output buffer.
"""

import concurrent.futures
import os
import random
import subprocess
import sys

# Beside the schema's words: tokens that name nothing, values that are no
# boolean word, and bytes that the quoting of a value escapes.
OTHER_TOKENS = [
    b"", b"P2F", b"x", b"-", b"--", b"---", b"--version=1", b"-h=yes", b"--help==true", b"-=x",
    b"--bogus", b"-hh", b"--HELP",
    b"\xff\xfe", b"-h=\xef\xbf\xbf", b"-h=\xef\xbf\xbd", b"-h=\xf4\x8f\xbf\xbf", b"-h=\x7f\x01",
    b"-h=\xc3\xa9\xcc", b"-h=\xc2\xad", b"\t\n\r", b"%s%v", b"-h=%s%v\"\\",
    b"-h=" + b"v" * 1030, b"y" * 1100,
]
PATHS = [b"p2f-cli", b"/usr/bin/p2f-cli", b"", b"///", b"a/b/", b"name with spaces",
         b"n" * 990, b"dir\\name:x"]


def answer(program, argv):
    # An empty invocation path must reach the program as it stands. Python
    # 3.13 starts children with posix_spawn where it can, which refuses an
    # empty argv[0]; naming the working folder makes it fork and exec.
    done = subprocess.run(argv, executable=program, capture_output=True, timeout=10,
                          cwd=os.getcwd())
    return done.stdout, done.stderr, done.returncode


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    schema_words = subprocess.run([sys.argv[1], "tokens"], check=True, capture_output=True).stdout
    tokens = schema_words.splitlines() + OTHER_TOKENS
    program = os.environ.get("P2F_PROGRAM_UNDER_TEST") or sys.argv[2]
    other = sys.argv[3]
    count = int(sys.argv[4]) if len(sys.argv) == 5 else 2000
    draw = random.Random(20261220)
    lines = [[draw.choice(PATHS)] + [draw.choice(tokens) for _ in range(draw.randint(0, 5))]
             for _ in range(count)]
    lines += [[b"p2f-cli"]] + [[b"p2f-cli", token] for token in tokens]
    # The runs wait on their children: as many at once as this process may
    # use processors (under an emulator, each run is mostly the emulator's
    # start).
    with concurrent.futures.ThreadPoolExecutor(len(os.sched_getaffinity(0))) as pool:
        answers = list(pool.map(lambda argv: (answer(program, argv), answer(other, argv)),
                                lines))
    differing = 0
    for argv, (mine, theirs) in zip(lines, answers):
        if mine != theirs:
            differing += 1
            if differing <= 5:
                print(f"differs for {argv!r}:\n  {program}: {mine!r}\n  {other}: {theirs!r}")
    print(f"{len(lines) - differing} passed, {differing} failed")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
