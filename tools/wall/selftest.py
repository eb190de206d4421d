#!/usr/bin/env python3
"""Proves tools/check-wall on real compiler output: each way of getting round the walls that an
include-line check misses is compiled by the real compiler into an object of a small tree standing
next to the real one (its own Editor/ folder, the real folders linked in), and the check must fail
it for the right reason; a clean object of the same tree, and a test that uses Qt, must pass.

Usage: selftest.py --compiler CXX [--qt-include DIR]...   (run by CTest as platform_wall_selftest)
"""
import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CHECK = os.path.join(ROOT, 'tools', 'check-wall')
ARGS = None

# (name, files {path in the tree: text}, the object's source, what the check must say or None to pass)
QT_STRING = 'QString Name() { return QString::fromLatin1("x"); }\n'
CASES = [
    ('a Qt header named with quotes',
     {'Editor/Quoted.cpp': '#include "QString"\n' + QT_STRING}, 'Editor/Quoted.cpp', 'the Qt header'),
    ('a public-looking layer header that includes Qt',
     {'Editor/Convert.cpp': '#include "Win/Gui/QtConvert.h"\nint f() { return 0; }\n'},
     'Editor/Convert.cpp', "the layer's private set"),
    ('a POSIX header named with quotes',
     {'Editor/Unistd.cpp': '#include "unistd.h"\nint Remove(const char* p) { return ::unlink(p); }\n'},
     'Editor/Unistd.cpp', 'calls unlink'),
    ('a comment inside the include line',
     {'Editor/Comment.cpp': '#include /* only strings */ <QString>\n' + QT_STRING}, 'Editor/Comment.cpp',
     'the Qt header'),
    ('a macro include',
     {'Editor/Macro.cpp': '#define QM_STRING_HEADER <QtCore/QString>\n#include QM_STRING_HEADER\n' + QT_STRING},
     'Editor/Macro.cpp', 'the Qt header'),
    ('regex.h', {'Editor/Regex.cpp': '#include <regex.h>\nint Compile(regex_t* r) { return regcomp(r, "a", 0); }\n'},
     'Editor/Regex.cpp', 'calls regcomp'),
    ('ifaddrs.h', {'Editor/Addrs.cpp': '#include <ifaddrs.h>\nint List(ifaddrs** a) { return getifaddrs(a); }\n'},
     'Editor/Addrs.cpp', 'calls getifaddrs'),
    ('mntent.h', {'Editor/Mounts.cpp': '#include <mntent.h>\n#include <cstdio>\n'
                                       'FILE* Mounts() { return setmntent("/proc/mounts", "r"); }\n'},
     'Editor/Mounts.cpp', 'calls setmntent'),
    ('a .inl file', {'Editor/Inline.inl': '#include <QString>\n' + QT_STRING,
                     'Editor/Inline.cpp': '#include "Editor/Inline.inl"\n'}, 'Editor/Inline.cpp', 'the Qt header'),
    ("another deliverable's header",
     {'Editor/Documents.cpp': '#include "Quillmere/DocManager/DocManager.h"\nint f() { return 0; }\n'},
     'Editor/Documents.cpp', "README's map does not let Editor/ include"),
    ("a test that includes another deliverable's header",
     {'Editor/tests/CrossTest.cpp': '#include "Quillmere/DocManager/DocManager.h"\nint f() { return 0; }\n'},
     'Editor/tests/CrossTest.cpp', "README's map does not let Editor/ include"),
    ("the MySQL client library's header outside the plug-in's components",
     {'Editor/tests/ClientTest.cpp': '#include <mariadb/mysql.h>\nint f() { return 0; }\n'},
     'Editor/tests/ClientTest.cpp', 'only Plugins/MySQL/Components/ and Lib/pluginkit/MySqlModule.cpp may use libmariadb'),
    ('a clean object', {'Editor/Clean.cpp': '#include "Interface/Base/IBase.h"\n#include "Win/File.h"\n'
                                            '#include <mutex>\n#include <thread>\n'
                                            'std::mutex m; void f() { std::lock_guard l(m); '
                                            'std::this_thread::yield(); }\n'},
     'Editor/Clean.cpp', None),
    ('a test that drives Qt', {'Editor/tests/QtTest.cpp': '#include <QString>\n' + QT_STRING},
     'Editor/tests/QtTest.cpp', None),
]


class WallSelfTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory(prefix='qm-wall-')
        cls.root = cls.temp.name
        # The real tree, but for an Editor/ folder of the cases' own.
        for name in os.listdir(ROOT):
            if name not in ('Editor', '.git') and not name.startswith('build'):
                os.symlink(os.path.join(ROOT, name), os.path.join(cls.root, name))
        os.makedirs(os.path.join(cls.root, 'Editor', 'tests'))

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def compile(self, files, source):
        for path, text in files.items():
            with open(os.path.join(self.root, path), 'w') as f:
                f.write(text)
        obj = os.path.join(self.root, source + '.o')
        includes = ['-I' + self.root, '-I' + os.path.join(self.root, 'Platform'),
                    '-I' + os.path.join(self.root, 'Platform', 'Private')]
        includes += ['-I' + d for d in ARGS.qt_include]
        cmd = [ARGS.compiler, '-std=c++20', '-fPIC', '-c', '-MD', '-MF', obj + '.d'] + includes + \
              [os.path.join(self.root, source), '-o', obj]
        result = subprocess.run(cmd, capture_output=True, text=True)
        if result.returncode != 0:
            print(result.stderr, file=sys.stderr)
            return None
        return obj

    def test_each_evasion_fails_and_clean_objects_pass(self):
        with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
            objects = list(pool.map(lambda case: self.compile(case[1], case[2]), CASES))
        for (name, files, source, expected), obj in zip(CASES, objects):
            with self.subTest(name):
                self.assertIsNotNone(obj, 'the case does not compile')
                result = subprocess.run([sys.executable, CHECK, '--root', self.root, '--objects', obj],
                                        capture_output=True, text=True)
                if expected is None:
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    self.assertIn(source + ': ', result.stdout)
                    self.assertIn(expected, result.stdout)

    def test_unreadable_inputs_are_an_error_not_a_pass(self):
        # A build folder with nothing compiled in it: no objects checked is no proof that the walls hold.
        with tempfile.TemporaryDirectory() as empty:
            result = subprocess.run([sys.executable, CHECK, '--root', self.root, empty], capture_output=True, text=True)
        self.assertEqual(result.returncode, 2, result.stdout + result.stderr)


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--compiler', default='c++')
    parser.add_argument('--qt-include', action='append', default=[])
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
