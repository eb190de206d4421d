#!/usr/bin/env python3
"""The ctest tests a test program's cases become (cmake/QmTestEntries.cmake), over a stand-in
program that lists and runs its cases as a GoogleTest program does.

By default a suite's cases are one ctest test; a suite whose cases carry different labels is one
test per set of labels, so that ctest -L selects exactly the cases a label names; a failing case
fails its test and names itself in ctest's output and in tools/failures.py's summary, also beside
a case that skips; QM_TEST_CASES=1 makes each case a test of its own, QM_TEST_ALONE those it matches; the listing is made again
when the program changes, and a program not built is a test that fails; a suite another program
defines too is named by its program the second time. QM_TEST_WHOLE=1 (CI's run) makes each
program's environment one test that runs it whole, and a part whose cases share one process is
then no test of its own.

  tools/ctest-entries-test.py
"""

import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PROGRAM = r'''#!/usr/bin/env python3
import fnmatch, sys
cases = %r
args = sys.argv[1:]
flt = next((a.split("=", 1)[1] for a in args if a.startswith("--gtest_filter=")), "*")
def selected(name):
    return any(fnmatch.fnmatchcase(name, p) for p in flt.split(":"))
if "--gtest_list_tests" in args:
    print("Running main() from gtest_main.cc")
    for suite, names in cases.items():
        names = [c for c in names if selected(suite + "." + c)]
        if names:
            print(suite + "." + ("  # TypeParam = int" if "/" in suite else ""))
            for c in names:
                print("  " + c + ("  # GetParam() = [1; 2]" if "/" in c else ""))
    sys.exit(0)
failed = 0
for suite, names in cases.items():
    for c in names:
        name = suite + "." + c
        if c.startswith("DISABLED_") or not selected(name):
            continue
        print("[ RUN      ] " + name)
        if c.startswith("Skips"):
            print("[  SKIPPED ] %%s (0 ms)" %% name)
        elif c.startswith("Fails"):
            print("[  FAILED  ] %%s (0 ms)" %% name)
            failed = 1
        else:
            print("[       OK ] %%s (0 ms)" %% name)
sys.exit(failed)
'''

CASES = {
    "Alpha": ["One", "Two", "Three"],
    "Beta": ["Only", "DISABLED_Later"],
    "Typed/Gamma": ["Value/0", "Value/1"],
    "Delta": ["SkipsHere", "FailsHere", "Passes"],
}

INCLUDE = '''include([==[%(root)s/cmake/QmTestEntries.cmake]==])
qm_test_entries(
  PROGRAM [==[%(program)s]==]
  NAME [==[%(name)s]==]
  FOLDER [==[%(folder)s]==]
  LISTING [==[%(folder)s/%(name)s[1]_listing.txt]==]
  FILTER [==[Alpha.*:Beta.*:*/Gamma.*:Delta.*]==]
  LABELS [==[first]==]
  SECOND [==[two|^(Alpha\\.Two)$;typed|^(Typed/Gamma\\..*)$]==]
  ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen]==]
  MODIFICATION [==[QM_TEST_OFFLINE=set:1]==])
qm_test_whole(
  PROGRAM [==[%(program)s]==]
  NAME [==[%(name)s]==]
  FOLDER [==[%(folder)s]==]
  LISTING [==[%(folder)s/%(name)s[whole]_listing.txt]==]
  LABELS [==[first]==]
  MODIFICATION [==[QM_TEST_OFFLINE=set:1]==])
'''

# A program of two environments: a part whose cases share one process (a server it starts once),
# with two variables of its own, beside a plain part.
SERVER = '''include([==[%(root)s/cmake/QmTestEntries.cmake]==])
qm_test_part(
  TEST [==[server_tests.served]==]
  PROGRAM [==[%(program)s]==]
  FOLDER [==[%(folder)s]==]
  FILTER [==[Served.*]==]
  LABELS [==[served]==]
  MODIFICATION [==[QM_SERVER=set:1;QM_TEST_OFFLINE=set:1]==])
qm_test_entries(
  PROGRAM [==[%(program)s]==]
  NAME [==[server_tests]==]
  FOLDER [==[%(folder)s]==]
  LISTING [==[%(folder)s/server_tests[2]_listing.txt]==]
  FILTER [==[Plain.*]==]
  LABELS [==[plain]==]
  ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen]==])
qm_test_whole(
  PROGRAM [==[%(program)s]==]
  NAME [==[server_tests(QM_SERVER=1,QM_TEST_OFFLINE=1)]==]
  FOLDER [==[%(folder)s]==]
  LISTING [==[%(folder)s/server_tests[whole-1]_listing.txt]==]
  FILTER [==[Served.*]==]
  LABELS [==[served]==]
  MODIFICATION [==[QM_SERVER=set:1;QM_TEST_OFFLINE=set:1]==])
qm_test_whole(
  PROGRAM [==[%(program)s]==]
  NAME [==[server_tests]==]
  FOLDER [==[%(folder)s]==]
  LISTING [==[%(folder)s/server_tests[whole-2]_listing.txt]==]
  FILTER [==[Plain.*]==]
  LABELS [==[plain]==])
'''


def write_program(path, cases):
    with open(path, "w") as f:
        f.write(PROGRAM % (cases,))
    os.chmod(path, 0o755)


def environment(each=False, alone=None, whole=False):
    env = dict(os.environ)
    for name in ("QM_TEST_CASES", "QM_TEST_ALONE", "QM_TEST_WHOLE"):
        env.pop(name, None)
    if each:
        env["QM_TEST_CASES"] = "1"
    if alone:
        env["QM_TEST_ALONE"] = alone
    if whole:
        env["QM_TEST_WHOLE"] = "1"
    return env


def listing(folder, *args, each=False, alone=None, whole=False):
    env = environment(each, alone, whole)
    shown = subprocess.run(["ctest", "--show-only=json-v1"] + list(args), cwd=folder, env=env, check=True,
                           capture_output=True, text=True).stdout
    found = {}
    for test in json.loads(shown).get("tests", []):
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        found[test["name"]] = (test.get("command") or [], props)
    return found


def main():
    problems = []

    def check(what, got, want):
        if got != want:
            problems.append("%s: got %r, want %r" % (what, got, want))

    with tempfile.TemporaryDirectory() as folder:
        program = os.path.join(folder, "stand_in_tests")
        write_program(program, CASES)
        with open(os.path.join(folder, "part_include.cmake"), "w") as f:
            f.write(INCLUDE % {"root": ROOT, "program": program, "name": "stand_in_tests", "folder": folder})
        # A second program that defines a suite of the same name.
        other = os.path.join(folder, "other_tests")
        write_program(other, {"Beta": ["Elsewhere"]})
        with open(os.path.join(folder, "other_include.cmake"), "w") as f:
            f.write(INCLUDE.replace("[==[first]==]", "[==[second]==]") % {
                "root": ROOT, "program": other, "name": "other_tests", "folder": folder})
        server = os.path.join(folder, "server_tests")
        write_program(server, {"Served": ["Page", "Upload"], "Plain": ["Alone"]})
        with open(os.path.join(folder, "server_include.cmake"), "w") as f:
            f.write(SERVER % {"root": ROOT, "program": server, "folder": folder})
        with open(os.path.join(folder, "CTestTestfile.cmake"), "w") as f:
            f.write("".join("include([==[%s/%s_include.cmake]==])\n" % (folder, part)
                            for part in ("part", "other", "server")))

        # Each test: its filter (its name) and labels; the disabled case is in none.
        tests = listing(folder)
        check("the suites' tests", {name: (command[1:], props.get("LABELS")) for name, (command, props) in tests.items()}, {
            "Alpha.*(first)": (["--gtest_filter=Alpha.One:Alpha.Three"], ["first"]),
            "Alpha.*(first+two)": (["--gtest_filter=Alpha.Two"], ["first", "two"]),
            "Beta.*": (["--gtest_filter=Beta.*"], ["first"]),
            "Typed/Gamma.*": (["--gtest_filter=Typed/Gamma.*"], ["first", "typed"]),
            "Delta.*": (["--gtest_filter=Delta.*"], ["first"]),
            "Beta.*@other_tests": (["--gtest_filter=Beta.*"], ["second"]),
            "server_tests.served": (["--gtest_filter=Served.*"], ["served"]),
            "Plain.*": (["--gtest_filter=Plain.*"], ["plain"]),
        })
        served = tests.get("server_tests.served", ([], {}))[1]
        check("a part run in one process: its environment", served.get("ENVIRONMENT_MODIFICATION"),
              ["QM_SERVER=set:1", "QM_TEST_OFFLINE=set:1"])
        delta = tests.get("Delta.*", ([], {}))[1]
        check("a suite's environment", (delta.get("ENVIRONMENT"), delta.get("ENVIRONMENT_MODIFICATION"),
                                        delta.get("WORKING_DIRECTORY")),
              (["QT_QPA_PLATFORM=offscreen"], ["QM_TEST_OFFLINE=set:1"], folder))
        check("a suite of three cases: its cost and time", (delta.get("COST"), delta.get("TIMEOUT")), (3.0, 420.0))
        check("a suite of several cases is not called skipped for one", "SKIP_REGULAR_EXPRESSION" in delta, False)
        check("a suite of one case is skipped as its case", "SKIP_REGULAR_EXPRESSION" in tests.get("Beta.*", ([], {}))[1],
              True)
        check("ctest -L two", sorted(listing(folder, "-L", "two")), ["Alpha.*(first+two)"])
        check("ctest -L first -LE typed", len(listing(folder, "-L", "first", "-LE", "typed")), 4)
        check("ctest -L second", sorted(listing(folder, "-L", "second")), ["Beta.*@other_tests"])

        # A case that fails beside one that skips: the test fails, and the case names itself, in
        # a suite's test and in a whole program's.
        for whole, failing in ((False, "Delta.*"), (True, "stand_in_tests")):
            log = os.path.join(folder, "console.log")
            done = subprocess.run(["ctest", "--output-on-failure", "--output-log", log], cwd=folder,
                                  env=environment(whole=whole), capture_output=True, text=True)
            check("the run's status with a failing case", done.returncode != 0, True)
            if failing + " " not in done.stdout.split("The following tests FAILED:")[-1]:
                problems.append("%s is not among the failed tests:\n%s" % (failing, done.stdout))
            if "[  FAILED  ] Delta.FailsHere" not in done.stdout:
                problems.append("the failing case is not named in ctest's output:\n" + done.stdout)
            summary = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "failures.py"), log],
                                     capture_output=True, text=True).stdout
            if "---- why %s failed" % failing not in summary or "[ RUN      ] Delta.FailsHere" not in summary:
                problems.append("failures.py does not show the failing case:\n" + summary)

        # Each program whole, once an environment: no filter where it has one, every case counted
        # for its start among the first, the part of one process no test of its own.
        whole = listing(folder, whole=True)
        check("each program whole", {name: (command[1:], props.get("LABELS"), props.get("COST"), props.get("TIMEOUT"),
                                            props.get("ENVIRONMENT_MODIFICATION"))
                                     for name, (command, props) in whole.items()}, {
            "stand_in_tests": ([], ["first"], 9.0, 1200.0, ["QM_TEST_OFFLINE=set:1"]),
            "other_tests": ([], ["second"], 1.0, 1200.0, ["QM_TEST_OFFLINE=set:1"]),
            "server_tests(QM_SERVER=1,QM_TEST_OFFLINE=1)": (["--gtest_filter=Served.*"], ["served"], 2.0, 1200.0,
                                     ["QM_SERVER=set:1", "QM_TEST_OFFLINE=set:1"]),
            "server_tests": (["--gtest_filter=Plain.*"], ["plain"], 1.0, 1200.0, None),
        })
        check("a whole program's folder and display", (whole.get("stand_in_tests", ([], {}))[1].get("WORKING_DIRECTORY"),
                                                       whole.get("stand_in_tests", ([], {}))[1].get("ENVIRONMENT")),
              (folder, ["QT_QPA_PLATFORM=offscreen"]))

        # Each case alone, as a developer asks for one by name.
        each = listing(folder, each=True)
        check("each case alone", sorted(each), sorted(
            ["Alpha.One", "Alpha.Two", "Alpha.Three", "Beta.Only", "Typed/Gamma.Value/0", "Typed/Gamma.Value/1",
             "Delta.SkipsHere", "Delta.FailsHere", "Delta.Passes", "Beta.Elsewhere", "Plain.Alone",
             "server_tests.served"]))
        check("a case alone keeps its labels", each.get("Typed/Gamma.Value/1", ([], {}))[1].get("LABELS"),
              ["first", "typed"])
        check("ctest -R of one case", sorted(listing(folder, "-R", "^Delta\\.Passes$", each=True)), ["Delta.Passes"])

        # Some cases alone (as tools/tsan asks): the rest of their suites named case by case.
        check("some cases alone", sorted(listing(folder, alone="^(Alpha\\.Two|Delta\\.Passes)$")), sorted(
            ["Alpha.*(first)", "Alpha.Two", "Beta.*", "Typed/Gamma.*", "Delta.*(first)", "Delta.Passes",
             "Beta.*@other_tests", "Plain.*", "server_tests.served"]))

        # The program changed: its cases are listed again.
        write_program(program, dict(CASES, Alpha=CASES["Alpha"] + ["Four"]))
        later = os.path.getmtime(os.path.join(folder, "stand_in_tests[1]_listing.txt")) + 2
        os.utime(program, (later, later))
        check("a new case after the program changed", listing(folder).get("Alpha.*(first)", ([None, None], {}))[0][1:],
              ["--gtest_filter=Alpha.One:Alpha.Three:Alpha.Four"])

        # A program not built.
        os.remove(program)
        check("a program not built", sorted(listing(folder)),
              ["Beta.*", "Plain.*", "server_tests.served", "stand_in_tests_NOT_BUILT"])
        check("a program not built, whole", sorted(listing(folder, whole=True)),
              ["other_tests", "server_tests", "server_tests(QM_SERVER=1,QM_TEST_OFFLINE=1)", "stand_in_tests_NOT_BUILT"])

    for problem in problems:
        print(problem)
    print("%d fault(s)" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
