#!/usr/bin/env python3
"""Measures the shipped p2f-cli against floor programs, side by side.

Builds the release preset (the shipped program: a static PIE on musl) and
three floors for each answer, each writing the same bytes on the same stream
with the same status:
  - none:  no C library at all (bench/floor_bare.c: own _start, one write,
           exit_group), the physical limit;
  - musl:  a program whose main makes one write, made by the shipped
           program's own toolchain (bench/floor): a static PIE on musl,
           linked like p2f-cli, the floor of this design;
  - glibc: the same program linked statically against glibc.
Then prints, with the target of each:
  - instructions of a whole run (valgrind callgrind);
  - wall time of a start-up, by interleaved spawns of an installed copy:
    p2f-cli and one floor at a time, each round starting both once, in an
    order drawn afresh for each round, with the ratio taken per round
    (bench/spawn_timer.c); the median of those ratios is the figure. Its
    target is against the musl floor; against the bare floor the excess is
    given in microseconds, split into musl's own start-up and p2f-cli's;
  - peak resident memory (VmHWM, read at exit: bench/peak_rss.c);
  - the number of dynamic relocations (none) and the size of the stripped
    binary;
  - instructions per token over 100,000, 200,000 and 450,000 tokens (near
    the most the kernel takes);
and draws a chart of the start-up time of p2f-cli beside its floors and a
few peers from the machine (coreutils' true and printf): build/startup.svg,
or the path given.

It measures the build machine's own program (amd64): the programs of other
architectures run under an emulator, where wall time and memory mean
nothing; bench/architectures.py counts their instructions, size and
relocations instead.

Usage: bench/compare.py [--check] [--rounds N] [--chart PATH]
  --check   exit 1 when a target that repeats exactly is missed: instruction
            counts, relocations and the binary's size. Wall time and memory
            are reported beside their targets but not enforced: they move
            with the machine's load and its address-space layout.
  --rounds  spawn rounds per answer for the wall time (at least 2,000).
  --chart   where the chart goes (bench/startup.svg refreshes the README's).
Only an enforced target gets a verdict (met, or MISSED); a figure that is
only reported says so beside its target, and the run ends with a summary in
words of both.
Needs what the release build needs (debian/control), and gcc, valgrind and
binutils.
"""

import argparse
import contextlib
import json
import os
import pathlib
import platform
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "support"))
import outcome_table  # noqa: E402 (found through the path set just above)
PROGRAM = ROOT / "build" / "release" / "p2f-cli"
TOKENS = 100_000
# Large argument vectors need a larger stack limit: the kernel takes a
# quarter of it for the arguments.
STACK_LIMIT = 256 << 20
# Near the most tokens of the longer kind ("-h=1": five bytes with its NUL,
# and eight of its pointer) that the kernel takes: whatever the stack limit,
# the arguments and environment get at most 6 MiB (three quarters of the
# kernel's 8 MiB stack default).
MOST_TOKENS = 450_000
INSTRUCTION_TARGET = 4_000
SIZE_TARGET = 64 * 1024
PER_TOKEN_TARGET = {"option": 150, "surplus": 40}
# Start-up wall time, per-round median ratio to the musl floor.
WALL_TARGET = 1.04
# KiB of peak resident memory above the musl floor's, with no tokens.
RSS_ABOVE_MUSL_TARGET = 16
# The chart goes into the build tree unless a path is asked for (the
# committed bench/startup.svg is refreshed with --chart bench/startup.svg).
CHART = ROOT / "build" / "startup.svg"
# Programs of other kinds that start, answer and end, timed beside p2f-cli
# for the chart: each from the machine, when it has it.
PEERS = {"true (coreutils)": "/bin/true", "printf (coreutils)": "/usr/bin/printf"}


def raise_stack_limit():
    resource.setrlimit(resource.RLIMIT_STACK, (STACK_LIMIT, resource.RLIM_INFINITY))


def run(args, **kwargs):
    return subprocess.run(args, check=True, **kwargs)


def build():
    run(["cmake", "--preset", "release"], cwd=ROOT, stdout=subprocess.DEVNULL)
    run(["cmake", "--build", "--preset", "release"], cwd=ROOT, stdout=subprocess.DEVNULL)


def answer(argv):
    """What p2f-cli writes for argv, on which descriptor, and its status."""
    done = subprocess.run([str(PROGRAM)] + argv, capture_output=True, preexec_fn=raise_stack_limit)
    if done.stdout and done.stderr:
        sys.exit("compare: p2f-cli wrote on both streams")
    return (done.stdout or done.stderr), (1 if done.stdout else 2), done.returncode


def table_outcomes(run_name):
    """The command lines that the run named takes from the outcome table
    (tests/expected/outcomes.tsv), as {kind: arguments}: the kind is the
    first word of the outcome's name (parsed, help, failure)."""
    return {name.split("-")[0]: row["arguments"] for name, row in outcome_table.outcomes().items()
            if run_name in row["runs"]}


def c_literal(data: bytes) -> str:
    return '"' + "".join(f"\\x{byte:02x}" for byte in data) + '"'


def compile_c(compiler, source, binary, flags=()):
    run([compiler, "-O2", "-Wall", "-Wextra", *flags, str(ROOT / "bench" / source),
         "-o", str(binary)])
    return binary


def floor_answer(name, argv, workdir):
    """The answer to argv, as a header for a floor program and the stream and
    status it ends with."""
    text, fd, status = answer(argv)
    header = workdir / f"{name}.h"
    header.write_text(f"static const char floorText[] = {c_literal(text)};\n")
    return header, fd, status


def floor_defines(header, fd, status):
    """The defines that make a floor program of C write its answer."""
    return [f'-DFLOOR_HEADER="{header}"', f"-DFLOOR_FD={fd}", f"-DFLOOR_STATUS={status}"]


BARE_FLAGS = ["-static", "-nostdlib", "-fno-stack-protector"]


def build_floors(answers, workdir):
    """The three floors for the answer to each argv of answers (name: argv):
    none, musl, glibc. The musl floors are made in one build of bench/floor
    with the shipped program's toolchain."""
    floors = {}
    calls = []
    for name, argv in answers.items():
        header, fd, status = floor_answer(name, argv, workdir)
        defines = floor_defines(header, fd, status)
        calls.append(f'p2f_floor({name}-musl "{header}" {fd} {status})\n')
        floors[name] = {
            "none": compile_c("gcc", "floor_bare.c", workdir / f"{name}-none",
                              [*BARE_FLAGS, *defines]),
            "musl": workdir / "musl" / f"{name}-musl",
            "glibc": compile_c("gcc", "floor_writer.c", workdir / f"{name}-glibc",
                               ["-static", *defines]),
        }
    build_musl_floors(calls, workdir / "musl")
    return floors


def build_musl_floors(calls, builddir, environment=None):
    """Builds the musl floors that calls (lines of p2f_floor calls) name in
    builddir, with the shipped program's toolchain; environment, if given,
    names another Debian architecture to build for (DEB_HOST_*)."""
    builddir.mkdir(parents=True, exist_ok=True)
    listing = builddir.parent / f"{builddir.name}-floors.cmake"
    listing.write_text("".join(calls))
    env = os.environ | (environment or {})
    run(["cmake", "-S", str(ROOT / "bench" / "floor"), "-B", str(builddir), "-G", "Ninja",
         f"--toolchain={ROOT / 'cmake' / 'musl-static-pie.cmake'}", "-DCMAKE_BUILD_TYPE=Release",
         f"-DP2F_FLOOR_LIST={listing}"], stdout=subprocess.DEVNULL, env=env)
    run(["cmake", "--build", str(builddir)], stdout=subprocess.DEVNULL, env=env)


@contextlib.contextmanager
def counted_as(binary):
    """binary, linked as p2f-cli in a folder of its own whose path is as long
    for every program counted: the program reads its name from argv[0], and
    the start-up of each walks the arguments, so the program and its floors
    are counted at the same path and in the same (empty) environment."""
    with tempfile.TemporaryDirectory(prefix="p2f-count-") as folder:
        link = pathlib.Path(folder) / "p2f-cli"
        link.symlink_to(pathlib.Path(binary).resolve())
        yield link


def instructions(binary, argv, big_stack=False):
    """User-space instructions of one run. The stack limit changes the
    process layout and with it the start-up cost a little, so both runs of a
    difference take the same limit."""
    with tempfile.NamedTemporaryFile() as out, counted_as(binary) as counted:
        done = subprocess.run(
            [shutil.which("valgrind"), "--tool=callgrind", f"--callgrind-out-file={out.name}",
             str(counted)] + argv,
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env={},
            preexec_fn=raise_stack_limit if big_stack else None)
        for line in done.stderr.splitlines():
            if "Collected :" in line:
                return int(line.split(":")[-1])
    sys.exit(f"compare: callgrind gave no count for {binary}")


def peak_kilobytes(tools, binary, argv, runs=21):
    done = run([str(tools["peak_rss"]), str(runs), str(binary)] + argv, capture_output=True,
               text=True, preexec_fn=raise_stack_limit)
    return int(done.stdout)


def spawn_rounds(tools, programs, argv, rounds):
    """Median wall time of each program, and the median per-round ratio of
    the first to each."""
    done = run([str(tools["spawn_timer"]), str(rounds), "200", *map(str, programs), "--", *argv],
               capture_output=True, text=True)
    return json.loads(done.stdout)["programs"]


def stripped_size(binary, workdir, strip="strip"):
    """The size of binary as the package ships it, stripped by strip (for
    another architecture: its binutils' GNU_TYPE-strip, as dh_strip takes)."""
    copy = workdir / f"{binary.parent.name}.stripped"
    shutil.copy(binary, copy)
    run([strip, str(copy)])
    return copy.stat().st_size


def relocation_count(binary):
    listing = subprocess.run(["readelf", "-rW", str(binary)], check=True, capture_output=True,
                             text=True).stdout
    return sum(1 for line in listing.splitlines()
               if line[:1] in "0123456789abcdef" and " R_" in line)


def write_chart(path, chart, peer_us):
    """A bar chart of start-up times: p2f-cli, its floors and its peers, for
    the first outcome; the figures of every outcome are in the table."""
    label, mine_us, floor_us = chart[0]
    bars = [("p2f-cli", mine_us, "#2b6cb0"),
            ("floor: no C library", floor_us["none"], "#718096"),
            ("floor: musl (static PIE)", floor_us["musl"], "#718096"),
            ("floor: glibc (static)", floor_us["glibc"], "#718096")]
    bars += [(name, us, "#a0aec0") for name, us in peer_us.items()]
    width, left, bar_height, gap = 640, 170, 22, 8
    scale = (width - left - 70) / max(us for _, us, _ in bars)
    height = 40 + len(bars) * (bar_height + gap)
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
             'font-family="sans-serif" font-size="12">',
             f'<text x="10" y="20" font-weight="bold">Start-up to exit, median of paired spawns '
             f'(us), {label}</text>']
    for index, (name, us, colour) in enumerate(bars):
        y = 32 + index * (bar_height + gap)
        parts.append(f'<text x="{left - 8}" y="{y + 15}" text-anchor="end">{name}</text>')
        parts.append(f'<rect x="{left}" y="{y}" width="{us * scale:.1f}" height="{bar_height}" '
                     f'fill="{colour}"/>')
        parts.append(f'<text x="{left + us * scale + 6:.1f}" y="{y + 15}">{us:,.0f}</text>')
    parts.append("</svg>")
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("\n".join(parts) + "\n", encoding="utf-8")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--rounds", type=int, default=3000)
    parser.add_argument("--chart", type=pathlib.Path, default=CHART)
    options = parser.parse_args()
    if options.rounds < 2000:
        parser.error("--rounds: at least 2,000 rounds")

    build()
    workdir = pathlib.Path(tempfile.mkdtemp(prefix="p2f-floors-"))
    # Start-up time and memory are measured on an installed copy beside the
    # floors, as a user runs it: a file's page faults cost what its file
    # system makes them cost, and the build tree may lie on another one (an
    # overlay, say) than the floors.
    program = workdir / "p2f-cli"
    run(["install", "-m", "755", str(PROGRAM), str(program)])
    tools = {name: compile_c("gcc", f"{name}.c", workdir / name)
             for name in ("spawn_timer", "peak_rss")}
    outcomes = {f"{kind}, {' '.join(argv)}": argv
                for kind, argv in table_outcomes("bench").items()}
    names = {label: f"floor{i}" for i, label in enumerate(outcomes)}
    lines = {names[label]: argv for label, argv in outcomes.items()}
    built = build_floors(lines | {"floor_nil": []}, workdir)
    floors = {label: built[names[label]] for label in outcomes}

    # (measure, p2f-cli, none, musl, glibc, p2f-cli / none, target, verdict)
    rows = []
    token_rows = []  # (measure, value, target, verdict)
    met = []  # enforced targets met, and missed
    missed = []
    reported = []  # figures only reported: (measure, figure, target)
    chart = []  # (outcome, p2f-cli us, {floor: us})

    def enforced(measure, ok):
        (met if ok else missed).append(measure)
        return "met" if ok else "MISSED"

    def report(measure, figure, target):
        reported.append((measure, figure, target))
        return "reported"

    def add(measure, mine, by_floor, target_text, verdict, fmt="{:,.0f}"):
        ratio = mine / by_floor["none"] if by_floor["none"] else float("inf")
        floor_cells = (fmt.format(by_floor[k]) for k in ("none", "musl", "glibc"))
        rows.append((measure, fmt.format(mine), *floor_cells,
                     f"{ratio:.3f}", target_text, verdict))

    for label, argv in outcomes.items():
        mine = instructions(PROGRAM, argv)
        measure = f"instructions, {label}"
        add(measure, mine, {k: instructions(v, argv) for k, v in floors[label].items()},
            f"<= {INSTRUCTION_TARGET:,}", enforced(measure, mine <= INSTRUCTION_TARGET))

    excess = []  # (outcome, musl's own us, p2f-cli's us)
    for label, argv in outcomes.items():
        # Each floor is timed in a pair of its own with p2f-cli: a heavier
        # program in the same rotation slows whatever starts after it.
        chosen = floors[label]
        pairs = {kind: spawn_rounds(tools, [program, chosen[kind]], argv, options.rounds)
                 for kind in ("none", "musl", "glibc")}
        mine_us = statistics.median(pair[0]["median_seconds"] for pair in pairs.values()) * 1e6
        floor_us = {kind: pair[1]["median_seconds"] * 1e6 for kind, pair in pairs.items()}
        to_musl = pairs["musl"][1]["first_over_this"]
        measure = f"wall time us, {label}"
        verdict = report(f"start-up against the musl floor, {label}", f"{to_musl:.3f}",
                         f"<= {WALL_TARGET:.2f}")
        rows.append((measure, f"{mine_us:,.0f}", f"{floor_us['none']:,.0f}",
                     f"{floor_us['musl']:,.0f} ({to_musl:.3f})",
                     f"{floor_us['glibc']:,.0f} ({pairs['glibc'][1]['first_over_this']:.3f})",
                     f"{pairs['none'][1]['first_over_this']:.3f}",
                     f"<= {WALL_TARGET:.2f} x musl (per-round ratio)", verdict))
        chart.append((label, mine_us, floor_us))
        # From the per-round ratios, which the machine's slow moments touch
        # less than the medians of times taken in different runs: what p2f-cli
        # takes beyond the bare floor, and of that, beyond the musl floor.
        above_none = mine_us * (1 - 1 / pairs["none"][1]["first_over_this"])
        above_musl = mine_us * (1 - 1 / to_musl)
        excess.append((label, above_none - above_musl, above_musl))

    peers = {name: path for name, path in PEERS.items() if os.access(path, os.X_OK)}
    peer_us = {}
    for name, path in peers.items():
        argv = ["p2f"] if "true" in name else ["x"]
        pair = spawn_rounds(tools, [program, pathlib.Path(path)], argv, options.rounds)
        peer_us[name] = pair[1]["median_seconds"] * 1e6
    write_chart(options.chart, chart, peer_us)

    nil = built["floor_nil"]
    mine = peak_kilobytes(tools, program, [])
    by_floor = {k: peak_kilobytes(tools, v, []) for k, v in nil.items()}
    # No program with a writable page can come near the bare floor, which has
    # none: what the target guards is what p2f-cli adds to a musl program
    # that does nothing but write (its own data, buffers and code pages).
    above_musl = mine - by_floor["musl"]
    target = f"<= musl + {RSS_ABOVE_MUSL_TARGET}"
    add("peak RSS KiB, no tokens", mine, by_floor, f"{target} (here +{above_musl})",
        report("peak memory with no tokens, KiB above the musl floor", f"+{above_musl}", target))
    many = ["p2f"] + ["-h=1"] * TOKENS
    walk_defines = floor_defines(*floor_answer("walk", many, workdir))
    walker = compile_c("gcc", "floor_bare.c", workdir / "walker",
                       [*BARE_FLAGS, "-DFLOOR_WALK", *walk_defines])
    mine = peak_kilobytes(tools, program, many, runs=5)
    walked = peak_kilobytes(tools, walker, many, runs=5)
    rows.append((f"peak RSS KiB, {TOKENS:,} tokens (floor walks them)", f"{mine:,}",
                 f"{walked:,}", "", "",
                 f"{mine / walked:.3f}", "<= 1.10x none",
                 report(f"peak memory with {TOKENS:,} tokens, against the floor that walks them",
                        f"{mine / walked:.3f}", "<= 1.10")))

    relocations = relocation_count(PROGRAM)
    rows.append(("dynamic relocations", f"{relocations:,}", "", "", "", "", "0",
                 enforced("dynamic relocations", relocations == 0)))

    size = stripped_size(PROGRAM, workdir)
    rows.append(("stripped binary, bytes", f"{size:,}", "", "", "", "", f"<= {SIZE_TARGET:,}",
                 enforced("stripped binary size", size <= SIZE_TARGET)))

    per_token = {}
    counts = (TOKENS, 2 * TOKENS, MOST_TOKENS)
    for count in counts:
        # 200,000 tokens exceed what the default stack limit lets the kernel take.
        big = count > TOKENS
        options_line = ["p2f"] + ["-h=1"] * count
        surplus_line = ["p2f", "x"] + ["x"] * count
        per_token[("option", count)] = (
            instructions(PROGRAM, options_line, big) - instructions(PROGRAM, ["p2f"], big)) / count
        per_token[("surplus", count)] = (
            instructions(PROGRAM, surplus_line, big)
            - instructions(PROGRAM, ["p2f", "x"], big)) / count
    for kind in ("option", "surplus"):
        for count in counts:
            value = per_token[(kind, count)]
            measure = f"instructions per {kind} token, {count:,} tokens"
            token_rows.append((measure, f"{value:.1f}", f"<= {PER_TOKEN_TARGET[kind]}",
                               enforced(measure, value <= PER_TOKEN_TARGET[kind])))
        growth = per_token[(kind, MOST_TOKENS)] / per_token[(kind, TOKENS)]
        measure = f"per-{kind}-token cost at {MOST_TOKENS:,} / at {TOKENS:,}"
        token_rows.append((measure, f"{growth:.3f}", "<= 1.05 (linear)",
                           enforced(measure, growth <= 1.05)))

    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                if line.startswith("model name")), platform.processor())
    print(f"Machine: {cpu}, {os.cpu_count()} cores, Linux {platform.release()}")
    print(f"Command: bench/compare.py --rounds {options.rounds}")
    print(f"Timed natively, on this machine's own architecture ({platform.machine()}); "
          "the programs of "
          "other architectures would run under an emulator, where time means nothing: "
          "bench/architectures.py counts their instructions instead.")
    print()
    print("| measure | p2f-cli | floor: none | floor: musl | floor: glibc | p2f-cli / none "
          "| target | verdict |")
    print("|---|---|---|---|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")
    print()
    print("| per token | value | target | verdict |")
    print("|---|---|---|---|")
    for row in token_rows:
        print("| " + " | ".join(row) + " |")
    print()
    print("| start-up above the bare floor, us | musl's own start-up | p2f-cli's |")
    print("|---|---|---|")
    for label, musl_own, mine_own in excess:
        print(f"| {label} | {musl_own:+.1f} | {mine_own:+.1f} |")

    print()
    print(f"Enforced, and met: {len(met)} of {len(met) + len(missed)} targets "
          "(instructions of whole runs and per token, relocations, size).")
    if missed:
        print(f"Enforced, and MISSED: {', '.join(missed)}.")
    print(f"Only reported, not enforced (they move with the machine's load and layout): "
          f"{len(reported)} figures.")
    for measure, figure, target in reported:
        print(f"  {measure}: {figure} (target {target})")

    if options.check and missed:
        print(f"\ncompare: {len(missed)} enforced target(s) missed: {', '.join(missed)}",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
