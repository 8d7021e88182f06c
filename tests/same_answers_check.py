#!/usr/bin/env python3
"""Runs two builds of the program on the same command lines and checks that
they answer byte for byte alike: standard output, standard error and the exit
status. The shipped build (musl) is compared with a glibc build, so that no
difference between the C libraries reaches the user.

Usage: same_answers_check.py PROGRAM OTHER_PROGRAM [COUNT]
P2F_PROGRAM_UNDER_TEST in the environment, where set, names the program in
PROGRAM's place, as it does for the rest of the suite.
The command lines are drawn, with a fixed seed, from tokens that reach every
outcome and every escape of the quoting, and from invocation paths that reach
every rule of the command name; a few are long enough to cross the output
buffer.
"""

import concurrent.futures
import os
import random
import subprocess
import sys

TOKENS = [
    b"", b"p2f", b"P2F", b"x", b"-", b"--", b"---", b"-h", b"--help", b"-help", b"---help",
    b"--h", b"--version", b"--version=1", b"-h=1", b"-h=", b"--help=0", b"-help=T",
    b"--help=False", b"-h=yes", b"--help==true", b"-=x", b"--bogus", b"-hh", b"--HELP",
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
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    program = os.environ.get("P2F_PROGRAM_UNDER_TEST") or sys.argv[1]
    other = sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) == 4 else 2000
    draw = random.Random(20261220)
    lines = [[draw.choice(PATHS)] + [draw.choice(TOKENS) for _ in range(draw.randint(0, 5))]
             for _ in range(count)]
    lines += [[b"p2f-cli"]] + [[b"p2f-cli", token] for token in TOKENS]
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
