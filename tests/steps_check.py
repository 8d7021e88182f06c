#!/usr/bin/env python3
"""Holds the schedule of the steps of ./run-tests and .ci/run
(tools/steps/CMakeLists.txt) to what its listings do not show, from ctest's
own description of them (--show-only=json-v1):
- the steps that time the program (timed-*, benchmark) run alone
  (RUN_SERIAL), and no other step does;
- each of them waits for every step of ./run-tests that is not one of them
  and needs none of them, so that the timing runs once the rest is done;
- each timed step follows the step that built its preset;
- every step of another architecture than the build machine's holds the
  lock "packages" (apt takes one installation at a time);
- every step runs a command of the tree that exists.

Usage: tests/steps_check.py STEPS_BUILD_DIR
"""

import json
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    listing = json.loads(subprocess.run(
        ["ctest", "--test-dir", sys.argv[1], "--show-only=json-v1"],
        check=True, capture_output=True, text=True).stdout)
    table = json.loads(subprocess.run(
        ["bash", str(ROOT / "tools" / "architecture_table.sh"), "json"],
        check=True, capture_output=True, text=True).stdout)
    build_arch = next(row["debian"] for row in table if row["cross_package"] == "-")
    other_arches = {row["debian"] for row in table} - {build_arch}

    steps = {test["name"]: test for test in listing["tests"]}
    if not steps:
        print(f"steps: {sys.argv[1]} lists no step (cmake -S tools/steps -B {sys.argv[1]} first)")
        return 1
    props = {name: properties(test) for name, test in steps.items()}
    failures = []

    def timing(name):
        return name.startswith("timed-") or name == "benchmark"

    def needs_timing(name, seen=()):
        return any(timing(need) or (need not in seen and needs_timing(need, seen + (name,)))
                   for need in props[name].get("FIXTURES_REQUIRED", []))

    plain = [name for name in steps if not timing(name) and not needs_timing(name)
             and "ci" not in props[name].get("LABELS", [])]
    for name, prop in props.items():
        serial = bool(prop.get("RUN_SERIAL"))
        if serial != timing(name):
            failures.append(f"{name}: {'runs alone' if serial else 'does not run alone'}, but it "
                            f"{'times' if timing(name) else 'times nothing'}")
        if timing(name):
            missing = sorted(set(plain) - set(prop.get("DEPENDS", [])))
            if missing:
                failures.append(f"{name}: does not wait for {', '.join(missing)}")
        if name.startswith("timed-") and name[len("timed-"):] in steps \
                and name[len("timed-"):] not in prop.get("FIXTURES_REQUIRED", []):
            failures.append(f"{name}: does not follow {name[len('timed-'):]}")
        locks = prop.get("RESOURCE_LOCK", [])
        if other_arches & set(prop.get("LABELS", [])) and "packages" not in locks:
            failures.append(f"{name}: a step of another architecture without the lock 'packages'")
        command = steps[name]["command"][3:]
        script = command[1] if command and command[0] in ("python3", "bash") else command[0]
        if not (ROOT / script).is_file():
            failures.append(f"{name}: runs '{script}', which is no file of the tree")
    for failure in failures:
        print("steps:", failure)
    print(f"steps: {len(steps)} steps, {len(failures)} faults in their schedule")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
