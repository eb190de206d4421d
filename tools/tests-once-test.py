#!/usr/bin/env python3
"""Every test of a built tree runs once, and each of its labels selects it.

A test that ctest lists twice (the same program with the same arguments) costs CI its run twice
over; a second label given with qm_add_test_label must select exactly the tests its GoogleTest
filter names, in the programs this build has made, without adding a second run of them.

  tools/tests-once-test.py BUILD_FOLDER
"""

import fnmatch
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LABEL_CALL = re.compile(r'^\s*qm_add_test_label\(\s*(\S+)\s+(\S+)\s+"([^"]*)"\s*\)', re.M)


def second_labels():
    """(program, label, filter) of every qm_add_test_label in the tree's CMake files."""
    found = []
    for folder, dirs, files in os.walk(ROOT):
        dirs[:] = [d for d in dirs if not d.startswith(("build", ".git"))]
        if "CMakeLists.txt" in files:
            with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
                found += LABEL_CALL.findall(f.read())
    return found


def gtest_selects(name, gtest_filter):
    # GoogleTest's positive patterns: "*" and "?", joined by ":".
    return any(fnmatch.fnmatchcase(name, pattern) for pattern in gtest_filter.split(":"))


def main():
    build = sys.argv[1]
    shown = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, check=True, capture_output=True,
                           text=True).stdout
    tests = json.loads(shown).get("tests", [])
    failures = []

    by_command = {}
    by_name = {}
    for test in tests:
        command = tuple(test.get("command") or ())
        if command:
            by_command.setdefault(command, []).append(test["name"])
        by_name[test["name"]] = by_name.get(test["name"], 0) + 1
    for command, names in by_command.items():
        if len(names) > 1:
            failures.append(f"{' '.join(command)} runs {len(names)} times: {', '.join(names)}")
    for name, count in by_name.items():
        if count > 1:
            failures.append(f"{name} is listed {count} times")

    # Each program's discovered tests: their GoogleTest names and labels.
    programs = {}
    for test in tests:
        command = test.get("command") or []
        filters = [a[len("--gtest_filter="):] for a in command[1:] if a.startswith("--gtest_filter=")]
        if len(command) < 2 or len(filters) != 1 or "*" in filters[0] or ":" in filters[0]:
            continue
        labels = next((p["value"] for p in test.get("properties", []) if p["name"] == "LABELS"), [])
        programs.setdefault(os.path.basename(command[0]), []).append((filters[0], list(labels)))

    # A test carries its part's label first; the second labels come after it.
    filters = {}
    for program, label, gtest_filter in second_labels():
        filters.setdefault((program, label), []).append(gtest_filter)
    checked = 0
    for (program, label), patterns in sorted(filters.items()):
        if program not in programs:
            continue  # not made by this build
        joined = ":".join(patterns)
        want = {name for name, _ in programs[program] if gtest_selects(name, joined)}
        got = {name for name, labels in programs[program] if label in labels[1:]}
        if not want:
            failures.append(f"{program}: {joined} selects no test for label {label}")
        for name in sorted(want - got)[:5]:
            if not any(n == name and labels[:1] == [label] for n, labels in programs[program]):
                failures.append(f"{program}: label {label} does not select {name}")
        for name in sorted(got - want)[:5]:
            failures.append(f"{program}: label {label} selects {name}, which {joined} does not name")
        checked += 1

    for failure in failures:
        print(failure)
    print(f"{len(tests)} tests, {checked} second labels checked, {len(failures)} fault(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
