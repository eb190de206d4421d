#!/usr/bin/env python3
"""Proves tools/ci-budget: the budget file's form (.ci/budget, and what a broken one gets), and that
the line tools/test prints (qm_build_summary of tools/common.sh, run here as tools/test runs it)
is the one the check reads, so that a recorded run over the budget fails CI and one within passes.

Usage: ci-budget-test.py   (run by CTest as ci_budget, label cibudget)
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHECK = os.path.join(ROOT, "tools", "ci-budget")
BUDGET = os.path.join(ROOT, ".ci", "budget")


def yardstick_line(*figures):
    """The yardstick line tools/test prints before its last line, by the shell function it calls."""
    done = subprocess.run(["bash", "-c", 'source "$1/tools/common.sh"; shift; qm_yardstick_summary "$@"',
                           "-", ROOT] + ["%.2f" % f for f in figures],
                          check=True, capture_output=True, text=True)
    return done.stdout.strip()


def summary_line(wall, cpu, tests):
    """The line tools/test ends with, printed by the shell function tools/test calls."""
    done = subprocess.run(["bash", "-c", 'source "$1/tools/common.sh"; qm_build_summary "$2" "$3" "$4"',
                           "-", ROOT, str(wall), str(cpu), str(tests)],
                          check=True, capture_output=True, text=True)
    return done.stdout.strip()


class Budget:
    """A budget file and a recorded log of a tools/test run in a temporary folder."""

    def __init__(self, test, budget_text, log_text):
        self.folder = tempfile.TemporaryDirectory()
        test.addCleanup(self.folder.cleanup)
        self.budget = os.path.join(self.folder.name, "budget")
        self.log = os.path.join(self.folder.name, "test.log")
        with open(self.budget, "w", encoding="utf-8") as f:
            f.write(budget_text)
        with open(self.log, "w", encoding="utf-8") as f:
            f.write(log_text)

    def check(self):
        return subprocess.run([sys.executable, CHECK, self.log, self.budget], capture_output=True, text=True)


def recorded_log(line):
    # What tools/test prints around its last line: ninja's steps and ctest's summary.
    return ("[861/861] Linking CXX executable bin/quillmere\n"
            "100% tests passed, 0 tests failed out of 2882\n"
            "Total Test time (real) = 520.13 sec\n" + line + "\n")


class TheRecordedBudget(unittest.TestCase):
    def test_has_its_figures_each_once_as_positive_numbers(self):
        with open(BUDGET, encoding="utf-8") as f:
            lines = [l.strip() for l in f if l.strip() and not l.lstrip().startswith("#")]
        names = {}
        for line in lines:
            m = re.fullmatch(r"([a-z_]+)\s*=\s*([0-9]+(?:\.[0-9]+)?)", line)
            self.assertIsNotNone(m, "not 'name = number': %r" % line)
            self.assertNotIn(m.group(1), names)
            names[m.group(1)] = float(m.group(2))
        # The yardstick's figure too: without it a build on a busy machine is judged as if quiet.
        self.assertEqual(set(names), {"seconds_per_kline", "allowed_growth_percent", "yardstick_seconds"})
        self.assertGreater(names["seconds_per_kline"], 0)
        self.assertGreater(names["yardstick_seconds"], 0)
        self.assertEqual(names["allowed_growth_percent"], 25)

    def test_the_check_reads_it(self):
        b = Budget(self, "", recorded_log(summary_line(400, 1, 100)))
        done = subprocess.run([sys.executable, CHECK, b.log], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("Within CI's build budget", done.stdout)


class TheCheckOverARecordedRun(unittest.TestCase):
    """Budgets set against the processor time tools/test reports, on this tree's line count."""

    def per_kline(self, cpu):
        line = summary_line(1890, cpu, 520)
        m = re.search(r": ([0-9.]+) s per thousand\)", line)
        self.assertIsNotNone(m, line)
        return float(m.group(1)), line

    def test_over_and_within_the_allowed_growth(self):
        # (the build's processor time as a share of the budget's figure, passes)
        for share, passes in ((0.6, True), (1.0, True), (1.2, True), (1.3, False), (2.0, False)):
            with self.subTest(share=share):
                figure, line = self.per_kline(3000)
                b = Budget(self, "seconds_per_kline = %.4f\nallowed_growth_percent = 25\n" % (figure / share),
                           recorded_log(line))
                done = b.check()
                if passes:
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertIn("Within CI's build budget", done.stdout)
                else:
                    self.assertEqual(done.returncode, 1, done.stdout)
                    self.assertIn("OVER CI'S BUILD BUDGET", done.stderr)
                    self.assertIn("3000 s of processor time", done.stderr)

    def test_the_last_build_line_counts(self):
        # tools/test run twice into one log (a rebuild after a fix): the second run is judged.
        figure, cheap = self.per_kline(1000)
        _, dear = self.per_kline(5000)
        budget = "seconds_per_kline = %.4f\nallowed_growth_percent = 25\n" % figure
        self.assertEqual(Budget(self, budget, recorded_log(cheap) + recorded_log(dear)).check().returncode, 1)
        self.assertEqual(Budget(self, budget, recorded_log(dear) + recorded_log(cheap)).check().returncode, 0)

    def test_a_log_without_the_line_is_an_error_not_a_pass(self):
        for log in ("", "FAILED: Synx/CMakeFiles/x.o\nninja: build stopped: subcommand failed.\n",
                    "Build took 399 s (processor time 3768 s, user + system), tests took 520 s.\n"):
            with self.subTest(log=log):
                done = Budget(self, "seconds_per_kline = 9\nallowed_growth_percent = 25\n", log).check()
                self.assertEqual(done.returncode, 2)
                self.assertIn("no 'Build took' line", done.stderr)


class TheMachinesSpeed(unittest.TestCase):
    """The build's figure judged at the speed the budget was measured at, by the yardstick's time."""

    def judge(self, share, yardstick, log_yardstick=True, budget_yardstick=4.0):
        line = summary_line(1890, 3000, 520)
        figure = float(re.search(r": ([0-9.]+) s per thousand\)", line).group(1))
        budget = "seconds_per_kline = %.4f\nallowed_growth_percent = 25\n" % (figure / share)
        if budget_yardstick is not None:
            budget += "yardstick_seconds = %.2f\n" % budget_yardstick
        # Two compiles before the build and two after, as tools/test makes them.
        log = recorded_log(line)
        if log_yardstick:
            log = recorded_log(yardstick_line(yardstick * 0.98, yardstick * 1.02, yardstick, yardstick) + "\n" + line)
        return Budget(self, budget, log).check()

    def test_a_busy_machine_is_not_a_grown_build_and_a_quiet_one_hides_no_growth(self):
        # (the build's figure as a share of the budget's, the yardstick's time against the budget's
        # 4.0 s, passes)
        for share, yardstick, passes in (
                (1.0, 4.0, True), (1.3, 4.0, False),
                # A half slower machine: a build half dearer is the same build, one 1.9 times dearer grew.
                (1.5, 6.0, True), (1.9, 6.0, False),
                # A faster machine than the budget's: a build a tenth dearer there grew by some 37 %.
                (1.1, 3.2, False), (0.95, 3.2, True)):
            with self.subTest(share=share, yardstick=yardstick):
                done = self.judge(share, yardstick)
                if passes:
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertIn("at the budget's speed", done.stdout)
                else:
                    self.assertEqual(done.returncode, 1, done.stdout)
                    self.assertIn("OVER CI'S BUILD BUDGET", done.stderr)
                    self.assertIn("the yardstick took %.2f s against the budget's 4.00 s" % yardstick, done.stderr)

    def test_without_either_figure_the_build_is_judged_as_it_is(self):
        for log_yardstick, budget_yardstick in ((False, 4.0), (True, None)):
            with self.subTest(log=log_yardstick, budget=budget_yardstick):
                self.assertEqual(self.judge(1.5, 6.0, log_yardstick, budget_yardstick).returncode, 1)
                self.assertEqual(self.judge(1.2, 6.0, log_yardstick, budget_yardstick).returncode, 0)

    def test_only_the_judged_runs_own_yardstick_counts(self):
        # A first run on a slow machine, then a rebuild that printed no yardstick: the rebuild is
        # judged as it is, not at the first run's speed.
        line = summary_line(1890, 3000, 520)
        figure = float(re.search(r": ([0-9.]+) s per thousand\)", line).group(1))
        budget = "seconds_per_kline = %.4f\nallowed_growth_percent = 25\nyardstick_seconds = 4\n" % (figure / 1.5)
        slow = recorded_log(yardstick_line(6.0, 6.0) + "\n" + line)
        self.assertEqual(Budget(self, budget, slow).check().returncode, 0)
        self.assertEqual(Budget(self, budget, slow + recorded_log(line)).check().returncode, 1)

    def test_a_yardstick_of_no_time_is_an_error(self):
        line = summary_line(1890, 3000, 520)
        done = Budget(self, "seconds_per_kline = 9\nallowed_growth_percent = 25\nyardstick_seconds = 4\n",
                      recorded_log(yardstick_line(0, 0) + "\n" + line)).check()
        self.assertEqual(done.returncode, 2)
        self.assertIn("must be above 0", done.stderr)

    def test_tools_test_prints_the_builds_yardstick_where_the_check_reads_it(self):
        # The build step keeps its figures for the tests step, whose output CI checks: the real
        # tools/test over a build folder with no tests, its build's cost as the build step writes it.
        with tempfile.TemporaryDirectory() as build:
            with open(os.path.join(build, "qm-build-cost.txt"), "w", encoding="utf-8") as f:
                f.write("1890 3000 6.10 5.90 6.00 6.20\n")
            env = dict(os.environ, QM_BUILD_DIR=build, QM_TEST_STEP="tests")
            done = subprocess.run([os.path.join(ROOT, "tools", "test")], env=env, capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn("Yardstick compile took 6.05 s of processor time (median of 4: 6.10 5.90 6.00 6.20).",
                          done.stdout)
            figure = float(re.search(r": ([0-9.]+) s per thousand\)", done.stdout).group(1))
            for budget_yardstick, code in ((4.0, 0), (6.05, 1)):
                with self.subTest(budget_yardstick=budget_yardstick):
                    b = Budget(self, "seconds_per_kline = %.4f\nallowed_growth_percent = 25\nyardstick_seconds = %s\n"
                               % (figure / 1.4, budget_yardstick), done.stdout)
                    self.assertEqual(b.check().returncode, code)

    def test_the_yardstick_compiles_here_as_many_at_once_as_asked(self):
        done = subprocess.run(["bash", "-c", 'source "$1/tools/common.sh"; qm_yardstick 1 2', "-", ROOT],
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertRegex(done.stdout, r"^[0-9]+\.[0-9]{2}\n[0-9]+\.[0-9]{2}\n$")
        # Each compile's own time, far more than a compiler's start, so that its own noise stays small.
        for figure in done.stdout.split():
            self.assertGreater(float(figure), 1.0)

    def test_a_failed_yardstick_compile_gives_no_figure(self):
        done = subprocess.run(["bash", "-c", 'source "$1/tools/common.sh"; qm_yardstick 2 2', "-", ROOT],
                              env=dict(os.environ, CXX="false"), capture_output=True, text=True)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stdout, "")
        self.assertIn("A yardstick compile failed", done.stderr)


class ABrokenBudget(unittest.TestCase):
    def test_is_an_error_that_names_the_fault(self):
        line = summary_line(400, 3000, 100)
        for text, says in (
                ("seconds_per_kline = 9\n", "missing allowed_growth_percent"),
                ("seconds_per_kline = 9\nallowed_growth_percent = 25\nseconds_per_kline = 8\n", "given twice"),
                ("seconds_per_kline = nine\nallowed_growth_percent = 25\n", "expected 'name = number'"),
                ("seconds_per_line = 9\nallowed_growth_percent = 25\n", "unknown name"),
                ("seconds_per_kline = 0\nallowed_growth_percent = 25\n", "must be above 0"),
                ("seconds_per_kline = 9\nallowed_growth_percent = 25\nyardstick_seconds = 0\n", "must be above 0"),
                ("seconds_per_kline = 9\nallowed_growth_percent = 25\nyardstick_seconds = 4\nyardstick_seconds = 4\n",
                 "given twice")):
            with self.subTest(text=text):
                done = Budget(self, text, recorded_log(line)).check()
                self.assertEqual(done.returncode, 2, done.stdout)
                self.assertIn(says, done.stderr)


if __name__ == "__main__":
    unittest.main()
