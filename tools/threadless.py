#!/usr/bin/env python3
"""Runs tests of a plain build one process each under strace and tells which start a thread.

A process that never starts a second thread can hold no data race, so ThreadSanitizer has nothing
to find in such a test (it costs there 10 to 15 times its plain run). tools/tsan leaves the suites
it names so out of its run and has this check their tests instead: each runs in the main build,
as ctest would run it, and the check fails when one fails or starts a thread, that is a clone by
the test's first thread that shares the process's memory (CLONE_VM, which every thread has), other
than the one that starts a program (CLONE_VFORK: the parent waits until the child has started its
program). Only the first thread is traced: a second thread can only come from it, and the
programs a test starts are not the test (a test that forks and runs its own code threaded in the
child is not told apart; none of the suites named does).

  threadless.py check BUILD NAME...   the tests named each pass and start no thread (status 1
                                      otherwise; 3 where one is not built or strace cannot trace)
  threadless.py list BUILD NAME...    prints those of the named tests that pass and start none

QM_TEST_JOBS (else QM_JOBS, else the cores) tests run at once.
"""

import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ctest_tests import listed  # noqa: E402

TIMEOUT = 600  # seconds per test, as tools/test gives ctest


def tests_of(build):
    """Each test's command, folder and environment, as ctest would run it, by name."""
    return {name: (command, folder, env) for name, command, folder, env, _ in listed(build)}


# strace's line of a clone, the flags as clone prints them (flags=...) or clone3 (in its struct).
CLONE = re.compile(r"\bclone3?\(")


def starts_thread(line):
    return bool(CLONE.search(line)) and "CLONE_VM" in line and "CLONE_VFORK" not in line


def run(name, command, folder, env):
    """(name, passed, started a thread, what it printed)."""
    with tempfile.NamedTemporaryFile(prefix="qm-threadless-", suffix=".strace") as trace:
        try:
            done = subprocess.run(["strace", "-qq", "-e", "trace=clone,clone3", "-o", trace.name] + command,
                                  cwd=folder, env=env, capture_output=True, text=True, errors="replace",
                                  timeout=TIMEOUT)
            output, status = done.stdout + done.stderr, done.returncode
        except subprocess.TimeoutExpired:
            output, status = "(stopped after %d s)" % TIMEOUT, -1
        with open(trace.name, errors="replace") as f:
            threaded = any(starts_thread(line) for line in f)
    return name, status == 0, threaded, output


def strace_works():
    if not shutil.which("strace"):
        return False
    done = subprocess.run(["strace", "-qq", "-e", "trace=clone,clone3", "-o", os.devnull, "true"],
                          capture_output=True)
    return done.returncode == 0


def run_all(build, names):
    found = tests_of(build)
    missing = [n for n in names if n not in found or not found[n][0] or not os.path.exists(found[n][0][0])]
    jobs = int(os.environ.get("QM_TEST_JOBS") or os.environ.get("QM_JOBS") or 0) or os.cpu_count() or 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(lambda n: run(n, *found[n]), [n for n in names if n not in missing]))
    return missing, results


def main(argv):
    if len(argv) < 2 or argv[0] not in ("check", "list"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, build = argv[0], os.path.abspath(argv[1])
    if not strace_works():
        print("threadless.py: strace cannot trace here", file=sys.stderr)
        return 3
    names = argv[2:]
    missing, results = run_all(build, names)
    if mode == "list":
        for name, passed, threaded, _ in results:
            if passed and not threaded:
                print(name)
        return 0
    bad = 0
    for name, passed, threaded, output in results:
        if not passed:
            print("FAILED: %s\n%s" % (name, "\n".join(output.splitlines()[-60:])))
            bad += 1
        elif threaded:
            print("threadless.py: %s starts a thread: ThreadSanitizer must run it" % name)
            bad += 1
    for name in missing:
        print("threadless.py: %s is not built in %s" % (name, build))
    print("%d of %d tests ran plainly, passed and started no thread." % (len(results) - bad, len(names)))
    return 1 if bad else 3 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
