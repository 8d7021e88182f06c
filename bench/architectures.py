#!/usr/bin/env python3
"""Size, relocations and instructions of the shipped program on each
architecture it is built for, beside a musl program that only writes the same
answer, built the same way (bench/floor, with the program's toolchain for
that architecture).

Instructions are counted under qemu-user, the same way on every
architecture, amd64 included: qemu-ARCH(-static) -singlestep -d nochain,exec
(-one-insn-per-tb for -singlestep from qemu 8.1 on) logs one "Trace" line
per instruction it runs. The runs have an empty
environment, which musl's start-up walks. (On amd64, valgrind's count of a
run, which bench/compare.py takes, and qemu's differ by some 115
instructions of start-up, and agree within 1 % above it.) Wall time is not
measured here: under an emulator it means nothing.

The size that a bound means the same on every architecture is what the
program maps: the bytes of its loadable segments, each rounded out to
4 KiB pages. The stripped file is larger where the architecture's largest
page (64 KiB on arm64 and ppc64el) pads each segment in the file.

Usage: bench/architectures.py [--check] ARCH...
  ARCH: amd64 or another Debian architecture, with build/release-ARCH/p2f-cli
        built (tools/architectures.sh builds them; amd64's is build/release).
  --check  exit 1 when a program maps more than 64 KiB.
"""

import argparse
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

from compare import (ROOT, build_musl_floors, counted_as, floor_answer, relocation_count,
                     stripped_size, table_outcomes)

MAPPED_TARGET = 64 * 1024
PAGE = 4096
OUTCOMES = table_outcomes("bench")


def architecture_table():
    """The table of architectures (tools/architectures.tsv), from its one
    reader: each row as a dict of its fields, by Debian name."""
    reader = ROOT / "tools" / "architecture_table.sh"
    rows = json.loads(subprocess.run(["bash", str(reader), "json"], check=True,
                                     capture_output=True, text=True).stdout)
    return {row["debian"]: row for row in rows}


TABLE = architecture_table()
# qemu's name for the processor, by Debian architecture.
QEMU = {arch: row["qemu"] for arch, row in TABLE.items()}


def program_of(arch):
    return ROOT / "build" / ("release" if arch == "amd64" else f"release-{arch}") / "p2f-cli"


def emulator(arch):
    """qemu-user-static's program for arch, or qemu-user's (static from
    Debian 13 on, and the only one in unstable), with its option for one
    instruction per translated block: qemu 8.1 renamed -singlestep
    -one-insn-per-tb (Debian 12 has qemu 7.2, Debian 13 qemu 10)."""
    for name in (f"qemu-{QEMU[arch]}-static", f"qemu-{QEMU[arch]}"):
        qemu = shutil.which(name)
        if qemu:
            usage = subprocess.run([qemu, "-h"], stdout=subprocess.PIPE, text=True,
                                   check=False).stdout
            return [qemu, "-one-insn-per-tb" if "-one-insn-per-tb" in usage else "-singlestep"]
    sys.exit(f"architectures: no qemu-{QEMU[arch]}; install the Debian package qemu-user-static")


def instructions(qemu, binary, argv):
    with tempfile.NamedTemporaryFile() as log, counted_as(binary) as counted:
        # The failure outcome ends with 255: only the count is wanted here.
        subprocess.run(["env", "-i", *qemu, "-d", "nochain,exec", "-D", log.name, str(counted),
                        *argv],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        count = sum(1 for line in open(log.name, "rb") if line.startswith(b"Trace"))
    if count == 0:
        sys.exit(f"architectures: qemu counted no instructions of {binary}")
    return count


def mapped_bytes(binary):
    """The bytes of the loadable segments, each rounded out to 4 KiB pages."""
    headers = subprocess.run(["readelf", "-lW", str(binary)], check=True, capture_output=True,
                             text=True).stdout
    total = 0
    for line in headers.splitlines():
        fields = line.split()
        if fields and fields[0] == "LOAD":
            start, size = int(fields[2], 16), int(fields[5], 16)
            total += ((start + size + PAGE - 1) // PAGE - start // PAGE) * PAGE
    return total


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true")
    parser.add_argument("arches", nargs="+", metavar="ARCH", choices=sorted(QEMU))
    options = parser.parse_args()
    workdir = pathlib.Path(tempfile.mkdtemp(prefix="p2f-architectures-"))
    # The floors write what amd64's program answers: every architecture's
    # program answers byte for byte alike (tools/architectures.sh checks it).
    calls = []
    for name, argv in OUTCOMES.items():
        header, fd, status = floor_answer(name, argv, workdir)
        calls.append(f'p2f_floor(floor-{name} "{header}" {fd} {status})\n')

    missed = []
    rows = []
    for arch in options.arches:
        program = program_of(arch)
        if not program.exists():
            sys.exit(f"architectures: {program} is not built (tools/architectures.sh {arch})")
        floors = workdir / f"floor-{arch}"
        # The toolchain takes the rest of the target's names from the table.
        build_musl_floors(calls, floors, None if arch == "amd64" else {"DEB_HOST_ARCH": arch})
        qemu = emulator(arch)
        strip = "strip" if arch == "amd64" else f"{TABLE[arch]['gnu_type']}-strip"
        mapped = mapped_bytes(program)
        floor_mapped = mapped_bytes(floors / "floor-parsed")
        counts = []
        for name, argv in OUTCOMES.items():
            mine = instructions(qemu, program, argv)
            floor = instructions(qemu, floors / f"floor-{name}", argv)
            counts.append(f"{mine:,} / {floor:,}")
        ok = mapped <= MAPPED_TARGET
        if not ok:
            missed.append(arch)
        size = stripped_size(program, workdir, strip)
        rows.append((arch, f"{mapped:,}", f"{floor_mapped:,}", f"{size:,}",
                     f"{relocation_count(program)}", *counts, "met" if ok else "MISSED"))

    print("Instructions under qemu-user (one instruction per block, -d nochain,exec), "
          "empty environment:")
    print("the program / the musl floor that only writes its answer.")
    print()
    print("| architecture | mapped bytes | floor's | stripped file, bytes | relocations "
          "| instructions, parsed | help | failure | mapped <= 64 KiB |")
    print("|---|---|---|---|---|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")
    shutil.rmtree(workdir)
    if options.check and missed:
        print(f"\narchitectures: more than {MAPPED_TARGET:,} bytes mapped on {', '.join(missed)}",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
