"""What failed tests printed, cut to why they failed.

failed_blocks(output): each failed GoogleTest case's lines from its start to its verdict.
crash_reports(since, ...): the reports the program's own crash handler wrote for a test that
died of a fault (a host test's program installs it; the report goes to the log in the test
host's data folder, which the dead process leaves behind, and never to the test's output).
As a program, `failures.py [--since SECONDS] LOG...` prints, for each test a ctest log records as
failed (ctest's console output as --output-log keeps it, or a Testing/Temporary/LastTest.log),
the failed cases' blocks of its output, and the crash report written for it since then (seconds
since the epoch): ctest's own --output-on-failure prints them among thousands of lines, and a
run's reader sees its tail.
"""

import glob
import os
import re
import sys

# Where the test hosts keep their data folders (Lib/testing/TempFolder.h: $TMPDIR when it is an
# absolute path, else /tmp), each with its log.
_TEMP = os.environ.get("TMPDIR", "")
CRASH_LOGS = os.path.join(_TEMP if os.path.isabs(_TEMP) else "/tmp", "qm_*", "quillmere.log")


def failed_blocks(output, limit=200):
    """What each failed test printed, from its start to its verdict: the tail alone shows only
    the list of names, not why a test that passes on its own failed in the whole run."""
    lines = output.splitlines()
    shown = []
    names = {l.split("]", 1)[1].strip().split(" ")[0] for l in lines
             if l.startswith("[  FAILED  ]") and "(" in l}
    for name in sorted(names):
        start = next((i for i, l in enumerate(lines) if l.startswith("[ RUN      ] " + name)), None)
        if start is None:
            continue
        end = next((i for i in range(start + 1, len(lines))
                    if lines[i].startswith("[  FAILED  ] " + name)), len(lines) - 1)
        block = lines[start:end + 1]
        if len(block) > limit:
            block = block[:limit // 2] + ["(... %d lines ...)" % (len(block) - limit)] + block[-(limit // 2):]
        shown.extend(block)
    return "\n".join(shown)


def unfinished_cases(output):
    """The cases a test's output shows started and not passed: a ctest test runs a suite's cases
    in one process, and the one a fault ended has no verdict."""
    started = re.findall(r"^\[ RUN      \] (\S+)", output, re.M)
    passed = set(re.findall(r"^\[       OK \] (\S+)", output, re.M))
    return [name for name in started if name not in passed]


def crash_reports(since, program=None, tests=()):
    """The crash reports written since then (seconds since the epoch) by a crash of the program
    (its file name) or of one of the tests ("Suite.Name"), each cut to its kind and its stacks."""
    bodies = ["%s_%s_Test::TestBody" % tuple(t.split(".", 1)) for t in tests if "." in t]
    found = []
    for path in sorted(glob.glob(CRASH_LOGS)):
        try:
            if os.path.getmtime(path) < since:
                continue
            with open(path, errors="replace") as f:
                text = f.read()
        except OSError:
            continue
        # The log holds the program's messages too; the report is the last thing written.
        start = text.rfind("SPECIAL Last functions")
        if start < 0:
            continue
        report = text[start:]
        if not ((program and "module -- %s " % program in report) or any(b in report for b in bodies)):
            continue
        lines = [l for l in report.splitlines() if not l.startswith("Module name::")]
        # The stack with names says all the stack of addresses does.
        if "Stack with names ::" in lines:
            named = lines.index("Stack with names ::")
            first = next((i for i, l in enumerate(lines) if l == "BEGIN UNWINDE STACK"), named)
            last = next((i for i in range(first, named) if lines[i] == "END UNWINDE STACK"), first - 1)
            lines = lines[:first] + lines[last + 1:]
        found.append("---- crash report %s\n%s" % (path, "\n".join(lines[:150])))
    return found


def ctest_failures(log_text):
    """(name, output) of each test the ctest log records as failed, in the log's order."""
    found = []
    # A record: '"NAME" start time: ...', then 'Output:' and the output up to '<end of output>',
    # then 'Test Passed.' or 'Test Failed.'.
    for match in re.finditer(r'^"(?P<name>[^"\n]+)" start time:.*?\nOutput:\n-+\n(?P<out>.*?)<end of output>\n'
                             r'(?P<tail>.*?)^"(?P=name)" end time:', log_text, re.S | re.M):
        if "Test Passed." not in match.group("tail"):
            found.append((match.group("name"), match.group("out")))
    return found


STATUS = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (\S+) \.*\s*(.*)$")
START = re.compile(r"^\s+Start\s+\d+: ")
SUMMARY = re.compile(r"^\d+% tests passed")


def console_failures(log_text):
    """(name, output) of each test that ctest's console output (its --output-log) shows as
    failed: with --output-on-failure a failed test's output follows its status line."""
    found = []
    lines = log_text.splitlines()
    i = 0
    while i < len(lines):
        match = STATUS.match(lines[i])
        i += 1
        # A failure is marked "***Failed", "***Exception", "***Timeout" or "***Not Run"; a
        # parameterised test's name is followed by its parameter, before the verdict.
        verdict = match.group(2) if match else ""
        if "***" not in verdict or "***Skipped" in verdict:
            continue
        start = i
        while i < len(lines) and not (STATUS.match(lines[i]) or START.match(lines[i]) or SUMMARY.match(lines[i])):
            i += 1
        found.append((match.group(1), "\n".join(lines[start:i])))
    return found


def main(args):
    since = 0.0
    if len(args) >= 2 and args[0] == "--since":
        since = float(args[1])
        args = args[2:]
    for path in args:
        try:
            with open(path, errors="replace") as f:
                text = f.read()
        except OSError:
            continue
        # A ctest log of records, or ctest's console output.
        failures = ctest_failures(text) if "<end of output>" in text else console_failures(text)
        for name, output in failures:
            block = failed_blocks(output, limit=80) or "\n".join(output.splitlines()[-40:])
            print("---- why %s failed" % name)
            print(block)
            for report in crash_reports(since, tests=unfinished_cases(output) or [name]):
                print(report)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
