#!/usr/bin/env python3
"""Proves tools/threadless.py's verdicts over a small ctest folder of Python tests: a test that starts
a thread is told from one that starts none, also when it starts programs (a fork, or glibc's
posix_spawn, whose clone shares the memory until the program starts) or a program that starts
threads of its own; a failing test fails the check; a test whose program is not built is left to
ThreadSanitizer (status 3). tools/tsan trusts this check to leave tests out of its run.

Usage: threadless-test.py   (run by CTest as threadless, label cibudget)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCRIPT = os.path.join(ROOT, "tools", "threadless.py")

THREAD = "import threading; t = threading.Thread(target=lambda: None); t.start(); t.join()"
# Each test's Python code and whether it starts a thread of its own.
CASES = {
    "plain": ("x = sum(range(1000))", False),
    "thread": (THREAD, True),
    "fork": ("import subprocess; subprocess.run(['true'], check=True)", False),
    "spawn": ("import os; pid = os.posix_spawn('/bin/true', ['true'], {}); os.waitpid(pid, 0)", False),
    "threadedchild": ("import subprocess, sys; subprocess.run([sys.executable, '-c', %r], check=True)" % THREAD,
                      False),
    "threadlater": ("import os; os.getpid()\n" + THREAD, True),
}


def strace_works():
    return shutil.which("strace") and subprocess.run(
        ["strace", "-qq", "-e", "trace=clone", "-o", os.devnull, "true"], capture_output=True).returncode == 0


class ThreadlessTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not strace_works():
            raise unittest.SkipTest("strace cannot trace here")
        cls.tmp = tempfile.mkdtemp(prefix="qm-threadless-test-")
        src, cls.build = os.path.join(cls.tmp, "src"), os.path.join(cls.tmp, "build")
        os.makedirs(src)
        lines = ["cmake_minimum_required(VERSION 3.16)", "project(t NONE)", "enable_testing()"]
        for name, (code, _) in CASES.items():
            path = os.path.join(src, name + ".py")
            with open(path, "w") as f:
                f.write(code + "\n")
            lines.append("add_test(NAME %s COMMAND %s %s)" % (name, sys.executable, path))
        lines.append("add_test(NAME fails COMMAND %s -c \"raise SystemExit(1)\")" % sys.executable)
        lines.append("add_test(NAME unbuilt COMMAND %s)" % os.path.join(cls.tmp, "no-such-program"))
        with open(os.path.join(src, "CMakeLists.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run(["cmake", "-S", src, "-B", cls.build], check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def check(self, *names):
        return subprocess.run([sys.executable, SCRIPT, "check", self.build] + list(names),
                              capture_output=True, text=True)

    def test_each_test_is_judged_by_the_threads_of_its_own_process(self):
        for name, (_, threaded) in CASES.items():
            with self.subTest(name):
                done = self.check(name)
                self.assertEqual(done.returncode, 1 if threaded else 0, done.stdout + done.stderr)
                self.assertEqual("starts a thread" in done.stdout, threaded, done.stdout)

    def test_the_listing_names_the_tests_without_threads_that_pass(self):
        done = subprocess.run([sys.executable, SCRIPT, "list", self.build] + list(CASES) + ["fails"],
                              capture_output=True, text=True, check=True)
        self.assertEqual(done.stdout.split(), [n for n, (_, t) in CASES.items() if not t])

    def test_a_failing_test_fails_the_check_and_an_unbuilt_one_is_left_to_the_sanitizer(self):
        done = self.check("plain", "fails")
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertIn("FAILED: fails", done.stdout)
        done = self.check("plain", "unbuilt")
        self.assertEqual(done.returncode, 3, done.stdout)
        # A thread among them still fails the run, whatever else is not built.
        self.assertEqual(self.check("thread", "unbuilt").returncode, 1)


if __name__ == "__main__":
    unittest.main()
