#!/usr/bin/env python3
"""Proves the order of CI's stages (.ci/run) over stand-ins for the tools it runs: the sanitizer
builds run beside the main tests, which run each program whole (QM_TEST_WHOLE=1, the sanitizer
stages as a developer's ctest), the AddressSanitizer tests start once the main tests, the budget's
check and the AddressSanitizer build are done, the ThreadSanitizer build goes on beside them, and
its tests come last. A stage that fails fails the run at once, without waiting on what it would have
needed, and ends the builds still running beside it. The run's temporary folder is in memory where
a memory file system has room, the same for every stage, and goes with the run.

Usage: ci-run-test.py   (run by CTest as ci_run_order, label cibudget)
"""
import os
import shutil
import signal
import subprocess
import tempfile
import textwrap
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Each stand-in notes its start and end in the events file. STUB_FAIL names the one that fails;
# STUB_AWAIT="a=b" makes a wait (up to a minute) until b has started before it ends: the test then
# fails if .ci/run never lets b start while a runs.
STUB = textwrap.dedent("""\
    #!/usr/bin/env python3
    import os, sys, time
    name = os.path.basename(sys.argv[0])
    step = os.environ.get("QM_TEST_STEP") or os.environ.get("QM_SANITIZER_STEP") or "run"
    me = name + ":" + step
    events = os.environ["STUB_EVENTS"]
    def note(what):
        with open(events, "a") as f:
            f.write("%s %s %d\\n" % (me, what, os.getpid()))
    def started(other):
        with open(events) as f:
            return any(line.split()[:2] == [other, "start"] for line in f)
    note("start")
    # Where this stage's temporary files go, and that it can write there.
    tmpdir = os.environ.get("TMPDIR", "")
    if tmpdir:
        with open(os.path.join(tmpdir, me.replace(":", "-")), "w") as f:
            f.write(me)
    note("tmpdir=" + tmpdir)
    note("whole=" + os.environ.get("QM_TEST_WHOLE", ""))
    for pair in filter(None, os.environ.get("STUB_AWAIT", "").split(",")):
        waiter, other = pair.split("=")
        if waiter == me:
            deadline = time.monotonic() + 60
            while not started(other):
                if time.monotonic() > deadline:
                    note("gave-up-waiting-for-" + other)
                    sys.exit(3)
                time.sleep(0.05)
    if me == os.environ.get("STUB_FAIL"):
        note("failed")
        sys.exit(1)
    if me == "test:build":
        print("Main build took 1 s (processor time 1 s, user + system).")
    note("end")
    """)

STEPS = ["test:build", "test:tests", "ci-budget:run", "tsan:build", "tsan:tests",
         "asan:build", "asan:tests"]


class Run:
    """.ci/run in a copy of the tree whose tools are the stand-ins, run to its end."""

    def __init__(self, test, fail="", await_pairs="", memory=None):
        folder = tempfile.mkdtemp()
        test.addCleanup(shutil.rmtree, folder, True)
        os.makedirs(os.path.join(folder, ".ci"))
        self.tools = os.path.join(folder, "tools")
        os.makedirs(self.tools)
        shutil.copy(os.path.join(ROOT, ".ci", "run"), os.path.join(folder, ".ci", "run"))
        for tool in ("test", "tsan", "asan", "ci-budget"):
            path = os.path.join(folder, "tools", tool)
            with open(path, "w") as f:
                f.write(STUB)
            os.chmod(path, 0o755)
        self.events_path = os.path.join(folder, "events")
        open(self.events_path, "w").close()
        env = dict(os.environ, STUB_EVENTS=self.events_path, STUB_FAIL=fail, STUB_AWAIT=await_pairs,
                   QM_JOBS="2")
        env.pop("QM_TEST_STEP", None)
        env.pop("QM_SANITIZER_STEP", None)
        env.pop("QM_TEST_WHOLE", None)
        env.pop("TMPDIR", None)
        if memory is not None:
            env["QM_CI_MEMORY_FOLDER"] = memory
        done = subprocess.run(["bash", os.path.join(folder, ".ci", "run")], env=env, capture_output=True,
                              text=True, timeout=300)
        self.status = done.returncode
        self.output = done.stdout + done.stderr
        with open(self.events_path) as f:
            self.events = [line.split() for line in f]

    def index(self, step, what):
        for i, event in enumerate(self.events):
            if event[:2] == [step, what]:
                return i
        return None

    def tmpdirs(self):
        """The temporary folder each stage that ran was given."""
        return {event[0]: event[1][len("tmpdir="):] for event in self.events if event[1].startswith("tmpdir=")}

    def whole(self):
        """Each stage that ran: whether it was told to run each test program whole."""
        return {event[0]: event[1] == "whole=1" for event in self.events if event[1].startswith("whole=")}

    def ran(self, step):
        return self.index(step, "start") is not None

    def pids(self):
        return {int(event[2]) for event in self.events}

    def is_stand_in(self, pid):
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                return self.tools.encode() in f.read()
        except OSError:
            return False


class StageOrder(unittest.TestCase):
    def test_the_sanitizer_builds_run_beside_the_tests_and_each_sanitizer_runs_once_built(self):
        # The ThreadSanitizer build ends only once the AddressSanitizer tests have started, and the
        # AddressSanitizer build only once the main tests have: run one after the other, they wait in vain.
        run = Run(self, await_pairs="asan:build=test:tests,tsan:build=asan:tests")
        self.assertEqual(run.status, 0, run.output + repr(run.events))
        for step in STEPS:
            self.assertIsNotNone(run.index(step, "end"), "%s did not end: %r" % (step, run.events))
        before = [("test:build", "asan:build"), ("test:tests", "asan:tests"), ("ci-budget:run", "asan:tests"),
                  ("asan:build", "asan:tests"), ("asan:build", "tsan:build"), ("tsan:build", "tsan:tests"),
                  ("asan:tests", "tsan:tests"), ("test:tests", "ci-budget:run")]
        for first, then in before:
            self.assertLess(run.index(first, "end"), run.index(then, "start"), "%s before %s" % (first, then))
        self.assertEqual(run.whole(), {step: step == "test:tests" for step in STEPS})
        # What tools/ci-time reads of the sanitizer stages.
        for line in ("CI stage: the AddressSanitizer build's rest after the tests took ",
                     "CI stage: the ThreadSanitizer build's rest after the AddressSanitizer tests took "):
            self.assertIn(line, run.output)

    def test_a_failed_stage_fails_the_run_and_nothing_that_needs_it_starts(self):
        cases = [
            # (the stage that fails, what must not start, the background build that must be ended)
            ("test:build", ["test:tests", "tsan:build", "asan:build"], None),
            ("test:tests", ["ci-budget:run", "tsan:tests", "asan:tests"], None),
            ("ci-budget:run", ["tsan:tests", "asan:tests"], None),
            ("asan:build", ["asan:tests", "tsan:build", "tsan:tests"], None),
            ("asan:tests", ["tsan:tests"], "tsan:build"),
            ("tsan:build", ["tsan:tests"], None),
            ("tsan:tests", [], None),
        ]
        for fail, never, ended in cases:
            with self.subTest(fail=fail):
                # The AddressSanitizer tests' failure is seen while the ThreadSanitizer build still runs.
                await_pairs = "tsan:build=tsan:tests" if ended else ""
                run = Run(self, fail=fail, await_pairs=await_pairs)
                self.assertNotEqual(run.status, 0, run.output)
                self.assertIsNotNone(run.index(fail, "failed"), repr(run.events))
                for step in never:
                    self.assertFalse(run.ran(step), "%s ran after %s failed: %r" % (step, fail, run.events))
                if ended:
                    self.assertIsNone(run.index(ended, "end"), repr(run.events))
                # Nothing the run started outlives it (a number the system has given to another
                # process since is not one of the stand-ins: its command line names no tool of this tree).
                for pid in run.pids():
                    deadline = time.monotonic() + 30
                    while run.is_stand_in(pid) and time.monotonic() < deadline:
                        time.sleep(0.05)
                    alive = run.is_stand_in(pid)
                    if alive:
                        os.kill(pid, signal.SIGKILL)
                    self.assertFalse(alive, "process %d of %r outlived the run" % (pid, run.events))


def file_system(folder):
    return subprocess.run(["stat", "-f", "-c", "%T", folder], capture_output=True, text=True,
                          check=True).stdout.strip()


class TemporaryFolder(unittest.TestCase):
    def test_every_stage_writes_to_one_folder_in_memory_that_goes_with_the_run(self):
        shm = "/dev/shm"
        if not os.path.isdir(shm) or file_system(shm) != "tmpfs":
            self.skipTest("no memory file system at /dev/shm")
        # A folder of this test's own: other runs on the machine (a CI run beside it, a developer's)
        # make and remove their folders in /dev/shm meanwhile.
        memory = tempfile.mkdtemp(dir=shm, prefix="qm-ci-run-test-")
        self.addCleanup(shutil.rmtree, memory, True)
        for fail in ("", "test:tests"):
            with self.subTest(fail=fail):
                run = Run(self, fail=fail, memory=memory)
                self.assertEqual(run.status != 0, bool(fail), run.output)
                folders = set(run.tmpdirs().values())
                self.assertEqual(len(folders), 1, repr(run.events))
                folder = folders.pop()
                self.assertEqual(os.path.dirname(folder), memory)
                self.assertFalse(os.path.exists(folder), "%s outlived the run" % folder)
                self.assertIn("Temporary folder in memory: " + folder, run.output)
        self.assertEqual(os.listdir(memory), [])

    def test_without_a_memory_file_system_the_temporary_folder_stays_as_it_was(self):
        ordinary = tempfile.mkdtemp(dir=ROOT)
        self.addCleanup(shutil.rmtree, ordinary, True)
        if file_system(ordinary) == "tmpfs":
            self.skipTest("the tree itself is on a memory file system")
        for memory in (ordinary, os.path.join(ordinary, "absent")):
            with self.subTest(memory=memory):
                run = Run(self, memory=memory)
                self.assertEqual(run.status, 0, run.output)
                self.assertEqual(set(run.tmpdirs().values()), {""}, repr(run.events))
                self.assertEqual(os.listdir(ordinary), [])


if __name__ == "__main__":
    unittest.main()
