#!/usr/bin/env python3
"""Every test of a built tree runs once, and each of its labels selects it.

A test that ctest lists twice (the same program with the same arguments) costs CI its run twice
over; a second label given with qm_add_test_label must select exactly the tests its GoogleTest
filter names, in the programs this build has made, without adding a second run of them. ctest
runs a suite's cases as one test: each case is run by exactly one such test, which carries the
labels the case carries as a test of its own (QM_TEST_CASES=1). Run as CI runs them
(QM_TEST_WHOLE=1: each program whole, once for each environment its parts run in), each case is
run by exactly one program's test, and every other test is there as before.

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


def shown(build, each=False, whole=False):
    """ctest's tests: each case alone (QM_TEST_CASES=1), a suite's together or, as CI runs them,
    each program whole (QM_TEST_WHOLE=1)."""
    env = dict(os.environ)
    env.pop("QM_TEST_CASES", None)
    env.pop("QM_TEST_WHOLE", None)
    if each:
        env["QM_TEST_CASES"] = "1"
    if whole:
        env["QM_TEST_WHOLE"] = "1"
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, env=env, check=True,
                             capture_output=True, text=True).stdout
    return json.loads(listing).get("tests", [])


def labels_of(test):
    return list(next((p["value"] for p in test.get("properties", []) if p["name"] == "LABELS"), []))


def program_filter(test, whole=False):
    command = test.get("command") or []
    filters = [a[len("--gtest_filter="):] for a in command[1:] if a.startswith("--gtest_filter=")]
    if whole and len(command) == 1:
        return os.path.basename(command[0]), "*"  # the whole program
    return (os.path.basename(command[0]), filters[0]) if len(command) >= 2 and len(filters) == 1 else None


def main():
    build = sys.argv[1]
    tests = shown(build, each=True)
    together = shown(build)
    whole = shown(build, whole=True)
    failures = []

    for listing in (tests, together, whole):
        by_command = {}
        by_name = {}
        for test in listing:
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
        found = program_filter(test)
        if not found or "*" in found[1] or ":" in found[1]:
            continue
        programs.setdefault(found[0], []).append((found[1], labels_of(test)))

    # Run together, a suite's cases are those of one test only, with the labels each has alone.
    cases = {(program, name): labels for program, named in programs.items() for name, labels in named}
    covered = {}
    for test in together:
        found = program_filter(test)
        if not found or found[0] not in programs:
            continue
        for name, labels in programs[found[0]]:
            if gtest_selects(name, found[1]):
                covered.setdefault((found[0], name), []).append((test["name"], labels_of(test)))
    for key in sorted(cases):
        runs = covered.get(key, [])
        if len(runs) != 1:
            failures.append(f"{key[0]}: {key[1]} is run by {len(runs)} tests of suites ({', '.join(n for n, _ in runs)})")
        elif runs[0][1] != cases[key]:
            failures.append(f"{key[0]}: {key[1]} carries {cases[key]} alone, {runs[0][1]} in {runs[0][0]}")

    # Each program whole: each case run by one of its program's tests; the tests that are no
    # program's cases (scripts, a program run with arguments of its own) the same as before.
    covered = {}
    for test in whole:
        found = program_filter(test, whole=True)
        if not found or found[0] not in programs:
            continue
        for name, _ in programs[found[0]]:
            if gtest_selects(name, found[1]):
                covered.setdefault((found[0], name), []).append(test["name"])
    for key in sorted(cases):
        runs = covered.get(key, [])
        if len(runs) != 1:
            failures.append(f"{key[0]}: {key[1]} is run by {len(runs)} whole programs' tests ({', '.join(runs)})")

    def program(test):
        return os.path.basename((test.get("command") or [""])[0])
    known = {program(test) for test in together if program_filter(test)}
    run_whole = {program(test) for test in whole if program_filter(test, whole=True)}
    if run_whole != known:
        failures.append(f"run whole, the test programs differ: {sorted(run_whole ^ known)[:10]}")

    def others(listing):
        return {test["name"] for test in listing if program(test) not in known}
    if others(whole) != others(together):
        failures.append(f"run whole, the other tests differ: {sorted(others(whole) ^ others(together))[:10]}")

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
    print(f"{len(tests)} tests, {len(together)} run a suite's together, {len(whole)} run each program whole, "
          f"{checked} second labels checked, "
          f"{len(failures)} fault(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
