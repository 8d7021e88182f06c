#!/usr/bin/env python3
"""Measures p2f-cli against floor programs written in plain C, side by side.

Builds the bench preset (the release program, statically linked, with the
benchmarks) and one static C floor program per answer, then prints, for each
workload, instruction counts (valgrind callgrind), peak resident memory (GNU
time) and median wall times (hyperfine, paired round by round), each with its
ratio to the floor and the target it must meet.

Usage: bench/compare.py [--check] [--rounds N]
  --check   exit 1 when a target on instruction counts is missed; those are
            repeatable to the instruction. Memory and wall times are reported
            with their targets but not enforced: they move with the machine's
            load and its address-space layout.
Needs: cmake, ninja, gcc, valgrind, hyperfine, GNU time (/usr/bin/time).
"""

import argparse
import json
import os
import pathlib
import platform
import resource
import statistics
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "bench"
PROGRAM = BUILD / "p2f-cli"
TOKENS = 100_000
# Large argument vectors need a larger stack limit: the kernel takes a
# quarter of it for the arguments.
STACK_LIMIT = 256 << 20


def raise_stack_limit():
    resource.setrlimit(resource.RLIMIT_STACK, (STACK_LIMIT, resource.RLIM_INFINITY))


def run(args, **kwargs):
    return subprocess.run(args, check=True, preexec_fn=raise_stack_limit, **kwargs)


def build():
    run(["cmake", "--preset", "bench"], cwd=ROOT, stdout=subprocess.DEVNULL)
    run(["cmake", "--build", "--preset", "bench"], cwd=ROOT, stdout=subprocess.DEVNULL)


def answer(argv):
    """What p2f-cli writes for argv[1:], on which descriptor, and its status."""
    done = subprocess.run([str(PROGRAM)] + argv, capture_output=True)
    if done.stdout and done.stderr:
        sys.exit("compare: p2f-cli wrote on both streams")
    return (done.stdout or done.stderr), (1 if done.stdout else 2), done.returncode


def c_literal(data: bytes) -> str:
    return '"' + "".join(f"\\x{byte:02x}" for byte in data) + '"'


def build_floor(source, binary, defines=()):
    """A floor program: plain C, linked statically like the release program."""
    run(["gcc", "-O2", "-static", *defines, str(ROOT / "bench" / source), "-o", str(binary)])
    return binary


def build_floor_writer(name, argv, workdir):
    """A static C program that writes what p2f-cli writes for argv, at once."""
    text, fd, status = answer(argv)
    header = workdir / f"{name}.h"
    header.write_text(f"static const char floorText[] = {c_literal(text)};\n")
    return build_floor("floor_writer.c", workdir / name,
                       [f'-DFLOOR_HEADER="{header}"', f"-DFLOOR_FD={fd}", f"-DFLOOR_STATUS={status}"])


def instructions(binary, argv, big_stack=False):
    """User-space instructions of one run. The stack limit changes the
    process layout and with it the start-up cost a little, so both runs of a
    difference take the same limit."""
    with tempfile.NamedTemporaryFile() as out:
        done = subprocess.run(
            ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out.name}", str(binary)] + argv,
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
            preexec_fn=raise_stack_limit if big_stack else None)
        for line in done.stderr.splitlines():
            if "Collected :" in line:
                return int(line.split(":")[-1])
    sys.exit(f"compare: callgrind gave no count for {binary}")


def peak_rss_kb(binary, argv, runs=15):
    samples = []
    for _ in range(runs):
        done = subprocess.run(["/usr/bin/time", "-f", "%M", str(binary)] + argv,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        samples.append(int(done.stderr.strip().splitlines()[-1]))
    return statistics.median(samples)


def median_wall_seconds(commands, runs):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        run(["hyperfine", "-N", "-i", "--warmup", "20", "--runs", str(runs), "--style", "none",
             "--export-json", out.name] + commands, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        results = json.load(open(out.name))["results"]
    return [result["median"] for result in results]


def paired_wall(program_cmd, floor_cmd, rounds, runs):
    """Median times of both, and the median of their per-round ratios; the
    order alternates so that neither always runs on a warmer machine."""
    ratios, program_times, floor_times = [], [], []
    for round_number in range(rounds):
        if round_number % 2 == 0:
            program_time, floor_time = median_wall_seconds([program_cmd, floor_cmd], runs)
        else:
            floor_time, program_time = median_wall_seconds([floor_cmd, program_cmd], runs)
        ratios.append(program_time / floor_time)
        program_times.append(program_time)
        floor_times.append(floor_time)
    return statistics.median(program_times), statistics.median(floor_times), statistics.median(ratios)


def quote(argv):
    return " ".join(arg if arg else "''" for arg in argv)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--runs", type=int, default=200)
    options = parser.parse_args()

    build()
    workdir = pathlib.Path(tempfile.mkdtemp(prefix="p2f-floors-"))
    walker = build_floor("floor_walker.c", workdir / "floor_walker")
    startup = {
        "p2f --help=true": ["p2f", "--help=true"],
        "-h": ["-h"],
        "p2f --help=yes (failure)": ["p2f", "--help=yes"],
    }
    floors = {label: build_floor_writer(f"floor{i}", argv, workdir)
              for i, (label, argv) in enumerate(startup.items())}
    nil_floor = build_floor_writer("floor_nil", [], workdir)

    rows = []  # (measure, p2f-cli, floor, ratio, target, met)

    def add(measure, mine, floor, target, enforced=True, unit=""):
        # enforced: whether --check fails on it
        ratio = mine / floor if floor else float("inf")
        met = ratio <= target
        rows.append((measure, f"{mine:,.0f}{unit}", f"{floor:,.0f}{unit}", f"{ratio:.3f}",
                     f"<= {target:.2f}", "yes" if met else "NO", enforced))

    for label, argv in startup.items():
        add(f"instructions, {label}", instructions(PROGRAM, argv),
            instructions(floors[label], argv), 1.15)

    per_token = {}
    for count in (TOKENS, 2 * TOKENS):
        # 200,000 tokens exceed what the default stack limit lets the kernel take.
        big = count > TOKENS
        options_line = ["p2f"] + ["-h=1"] * count
        surplus_line = ["p2f", "x"] + ["x"] * count
        per_token[("option", count)] = (
            instructions(PROGRAM, options_line, big) - instructions(PROGRAM, ["p2f"], big)) / count
        per_token[("surplus", count)] = (
            instructions(PROGRAM, surplus_line, big) - instructions(PROGRAM, ["p2f", "x"], big)) / count
    token_rows = []
    for kind in ("option", "surplus"):
        for count in (TOKENS, 2 * TOKENS):
            value = per_token[(kind, count)]
            token_rows.append((f"instructions per {kind} token, {count:,} tokens", f"{value:.1f}",
                               "<= 40", "yes" if value <= 40 else "NO"))
        growth = per_token[(kind, 2 * TOKENS)] / per_token[(kind, TOKENS)]
        token_rows.append((f"per-{kind}-token cost at {2 * TOKENS:,} / at {TOKENS:,}",
                           f"{growth:.3f}", "~1.00 (linear)", "yes" if growth <= 1.05 else "NO"))

    add("peak RSS KB, no tokens", peak_rss_kb(PROGRAM, []), peak_rss_kb(nil_floor, []), 1.10,
        enforced=False)
    many = ["p2f"] + ["-h=1"] * TOKENS
    add(f"peak RSS KB, {TOKENS:,} tokens (floor walks them)", peak_rss_kb(PROGRAM, many),
        peak_rss_kb(walker, many), 1.10, enforced=False)

    for label, argv in startup.items():
        program_time, floor_time, ratio = paired_wall(
            quote([str(PROGRAM)] + argv), quote([str(floors[label])] + argv),
            options.rounds, options.runs)
        rows.append((f"median wall time, {label}", f"{program_time * 1e6:,.0f} us",
                     f"{floor_time * 1e6:,.0f} us", f"{ratio:.3f}", "<= 1.10",
                     "yes" if ratio <= 1.10 else "NO", False))

    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                if line.startswith("model name")), platform.processor())
    print(f"Machine: {cpu}, {os.cpu_count()} cores, Linux {platform.release()}")
    print(f"Command: bench/compare.py --rounds {options.rounds} --runs {options.runs}")
    print()
    print("| measure | p2f-cli | floor | ratio | target | met |")
    print("|---|---|---|---|---|---|")
    for measure, mine, floor, ratio, target, met, _ in rows:
        print(f"| {measure} | {mine} | {floor} | {ratio} | {target} | {met} |")
    print()
    print("| per token | value | target | met |")
    print("|---|---|---|---|")
    for measure, value, target, met in token_rows:
        print(f"| {measure} | {value} | {target} | {met} |")

    missed = [row for row in rows if row[5] == "NO" and row[6]] + \
             [row for row in token_rows if row[3] == "NO"]
    if options.check and missed:
        print(f"\ncompare: {len(missed)} target(s) missed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
