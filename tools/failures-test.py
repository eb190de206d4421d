#!/usr/bin/env python3
"""tools/failures.py's crash reports: the report a test host's crash handler leaves in its data
folder is found for the program or the test that died, cut to its kind and its named stack; a
report older than the run, or of another program, is not."""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import failures  # noqa: E402

REPORT = """PluginManager.cpp	184:	Plug-in library kept loaded until the process ends: Vellum.so
SPECIAL Last functions
SPECIAL End Last functions
PureVirtualFuncCallExeption!!!
Modules ::
Module name:: libc.so.6 ; Start Addr :: 0x00007f0000000000 ; End Addr 0x00007f0000100000;

BEGIN UNWINDE STACK
stack record::  ;; module -- {program}  ; 0x0000560e0900fdfd
END UNWINDE STACK

Stack with names ::
BEGIN UNWINDE STACK
stack record:: __cxa_pure_virtual ;; module -- {program}  ; 0x0000560e0900fe22
stack record:: (anonymous namespace)::Suite_{test}_Test::TestBody() ;; module -- {program}  ; 0x0000560e08d68213
END UNWINDE STACK
"""


def write(folder, name, program, test, age=0.0):
    os.makedirs(os.path.join(folder, name))
    path = os.path.join(folder, name, "quillmere.log")
    with open(path, "w") as f:
        f.write(REPORT.format(program=program, test=test))
    if age:
        os.utime(path, (time.time() - age, time.time() - age))
    return path


def main():
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        failures.CRASH_LOGS = os.path.join(folder, "qm_*", "quillmere.log")
        start = time.time() - 5
        wanted = write(folder, "qm_a_host_1", "a_host_tests", "Dies")
        write(folder, "qm_a_host_2", "a_host_tests", "Old", age=3600)
        write(folder, "qm_b_host_1", "b_host_tests", "Other")
        cases = [
            ("by program", failures.crash_reports(start, program="a_host_tests")),
            ("by test", failures.crash_reports(start, tests=["Suite.Dies"])),
            # A suite's cases in one process: the one without a verdict is the one that died.
            ("by a suite's output", failures.crash_reports(start, tests=failures.unfinished_cases(
                "[ RUN      ] Suite.Lives\n[       OK ] Suite.Lives (3 ms)\n[ RUN      ] Suite.Dies\n"))),
        ]
        for what, found in cases:
            if len(found) != 1 or wanted not in found[0]:
                problems.append("%s: %d reports found, not the one of %s" % (what, len(found), wanted))
                continue
            text = found[0]
            if "PureVirtualFuncCallExeption!!!" not in text or "__cxa_pure_virtual" not in text:
                problems.append("%s: the kind or the named stack is missing:\n%s" % (what, text))
            if "Module name::" in text or "0x0000560e0900fdfd" in text or "Plug-in library" in text:
                problems.append("%s: the module list, the unnamed stack or the log before is kept:\n%s" % (what, text))
        if failures.crash_reports(start, program="c_host_tests", tests=["Suite.Nothing"]):
            problems.append("a report of another program and test was found")
    for problem in problems:
        print(problem)
    print("%d fault(s)" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
