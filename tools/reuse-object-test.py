#!/usr/bin/env python3
"""Proves tools/reuse-object, the AddressSanitizer build's compiler launcher: a real ninja build
of a small source made as the main build, then the same source compiled through the launcher
in a second build folder with the flags that may differ and with those that may not. An object
is taken from the main build only when its compile there was the same one of the same content
and nothing it read has changed since; otherwise the compiler runs.

Usage: reuse-object-test.py   (run by CTest as reuse_object, label cibudget)
"""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LAUNCHER = os.path.join(ROOT, "tools", "reuse-object")

NINJA = """rule cc
  command = {launcher}{compiler} {flags} -MD -MT $out -MF $out.d -c $in -o $out
  depfile = $out.d
  deps = gcc
build obj/one.cpp.o: cc {source}
"""


class ReuseObject(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.top = os.path.realpath(folder.name)
        self.src = os.path.join(self.top, "src")
        os.makedirs(self.src)
        self.header = os.path.join(self.src, "one.h")
        with open(self.header, "w") as f:
            f.write("inline int twice(int x) { return 2 * x; }\n")
        with open(os.path.join(self.src, "one.cpp"), "w") as f:
            f.write('#include "one.h"\nint use(int x) { return twice(x) + ONE; }\n')
        # The compiler each build runs, which notes every compile it makes.
        self.compiler = os.path.join(self.top, "cc")
        with open(self.compiler, "w") as f:
            f.write('#!/bin/sh\necho "$PWD" >> "%s/compiled"\nexec c++ "$@"\n' % self.top)
        os.chmod(self.compiler, 0o755)
        # CI's main build: split debug information, warnings as errors and its compiler's larger heap.
        self.main = self.build("main", "-DONE=1 -O2 -g1 -gsplit-dwarf -Werror --param=ggc-min-heapsize=524288")

    def build(self, name, flags, launcher=False, source=None):
        folder = os.path.join(self.top, name)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "build.ninja"), "w") as f:
            f.write(NINJA.format(launcher="%s %s %s " % (LAUNCHER, self.main, folder) if launcher else "",
                                 compiler=self.compiler, flags=flags,
                                 source=source or os.path.join(self.src, "one.cpp")))
        subprocess.run(["ninja", "-C", folder], check=True, capture_output=True)
        if not launcher:
            with open(os.path.join(folder, "compile_commands.json"), "w") as f:
                subprocess.run(["ninja", "-C", folder, "-t", "compdb", "cc"], check=True, stdout=f)
        return folder

    def compiled_in(self, folder):
        with open(os.path.join(self.top, "compiled")) as f:
            return folder in f.read().split()

    def object_of(self, folder):
        with open(os.path.join(folder, "obj", "one.cpp.o"), "rb") as f:
            return f.read()

    def test_same_compile_takes_the_main_build_object_and_its_dependencies(self):
        # A warning this build leaves to the main build makes no other code.
        here = self.build("here", "-DONE=1 -O1 -g1 -fno-omit-frame-pointer -Wno-maybe-uninitialized", launcher=True)
        self.assertFalse(self.compiled_in(here))
        self.assertEqual(self.object_of(here), self.object_of(self.main))
        # Ninja here knows what the object was made from: a change to the header compiles again.
        deps = subprocess.run(["ninja", "-C", here, "-t", "deps"], check=True, capture_output=True,
                              text=True).stdout
        self.assertIn(self.header, deps)
        os.utime(self.header)
        subprocess.run(["ninja", "-C", here], check=True, capture_output=True)
        self.assertTrue(self.compiled_in(here))

    def test_what_makes_other_code_compiles(self):
        cases = [
            ("instrumented", "-DONE=1 -O1 -g1 -fsanitize=address"),
            ("another macro", "-DONE=2 -O1 -g1"),
            ("another standard", "-DONE=1 -O1 -g1 -std=c++17"),
        ]
        for name, flags in cases:
            with self.subTest(name):
                here = self.build(name.replace(" ", "_"), flags, launcher=True)
                self.assertTrue(self.compiled_in(here))

    def test_an_object_made_without_debug_information_serves_only_a_compile_that_wants_none(self):
        # CI's main build leaves the debug information out of what this build compiles itself;
        # an object without it would cost a report its file and line.
        shutil.rmtree(self.main)
        self.main = self.build("main", "-DONE=1 -O2 -g1 -g0")
        wants = self.build("wants_lines", "-DONE=1 -O1 -g1", launcher=True)
        self.assertTrue(self.compiled_in(wants))
        none = self.build("wants_none", "-DONE=1 -O1 -g0", launcher=True)
        self.assertFalse(self.compiled_in(none))

    def test_a_changed_input_compiles(self):
        # A header the main build read has changed since it made the object (a main build not
        # brought up to date).
        later = os.stat(os.path.join(self.main, "obj", "one.cpp.o")).st_mtime + 10
        os.utime(self.header, (later, later))
        here = self.build("stale", "-DONE=1 -O1 -g1", launcher=True)
        self.assertTrue(self.compiled_in(here))

    def test_a_generated_source_of_other_content_compiles(self):
        # A source each build writes into its own folder (a batch of sources) is compared.
        def generated(folder, text):
            os.makedirs(folder, exist_ok=True)
            path = os.path.join(folder, "gen.cpp")
            with open(path, "w") as f:
                f.write('#include "%s"\n%s\n' % (self.header, text))
            return path
        shutil.rmtree(self.main)
        self.main = self.build("main", "-DONE=1 -O2", source=generated(os.path.join(self.top, "main"),
                                                                         "int a() { return 1; }"))
        same = self.build("same", "-DONE=1 -O1", launcher=True,
                          source=generated(os.path.join(self.top, "same"), "int a() { return 1; }"))
        self.assertFalse(self.compiled_in(same))
        other = self.build("other", "-DONE=1 -O1", launcher=True,
                           source=generated(os.path.join(self.top, "other"), "int a() { return 2; }"))
        self.assertTrue(self.compiled_in(other))


if __name__ == "__main__":
    unittest.main()
