#!/usr/bin/env python3
"""Links a small library with the script order.py writes from a recorded start and checks where the
linker put its functions: what the start ran, the C runtime's start code and the static
constructors lie in the placed section, what it did not run lies in the rest of the text.

    selftest.py [--compiler CXX]
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import order  # noqa: E402
import rodata  # noqa: E402

COMPILER = "c++"

# Two bases, so that a call through the second one goes through a thunk: C's override is defined
# outside its class (the thunk gets a section of its own), D's inside (an inline function in a
# group, whose thunk lies in the function's own section).
SOURCE = r"""
struct A { virtual ~A() = default; virtual int f() { return 1; } };
struct B { virtual ~B() = default; virtual int g() { return 2; } };
struct C : A, B { int g() override; };
struct D : A, B { int g() override { return 4; } };
int C::g() { return 3; }
int NotRun(int n) { return n * 7 + 1; }
static int Counted() { static int n = 0; return ++n; }
static int s_nCounted = Counted();
extern "C" B* MakeC() { return new C; }
extern "C" B* MakeD() { return new D; }
extern "C" int Run(B* p) { return p->g() + s_nCounted; }
extern "C" int Merged(int n) { return n * 5 + 3; }
extern "C" int MergedTwin(int n) __attribute__((alias("Merged")));
"""


def symbols(path):
    """name -> address of the file's defined functions."""
    listing = subprocess.run(["nm", "--defined-only", path], capture_output=True, text=True, check=True).stdout
    return {f[2]: int(f[0], 16) for f in (line.split() for line in listing.splitlines())
            if len(f) == 3 and f[1] in "tTwW"}


def section(path, name):
    """(start, end) of the section of that name."""
    listing = subprocess.run(["readelf", "-SW", path], capture_output=True, text=True, check=True).stdout
    for line in listing.splitlines():
        m = re.match(r"\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", line)
        if m and m.group(1) == name:
            return int(m.group(2), 16), int(m.group(2), 16) + int(m.group(3), 16)
    return None


class Placement(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.folder = os.path.join(self.work.name, "bin")
        self.scripts = os.path.join(self.work.name, "order")
        os.makedirs(self.folder)
        os.makedirs(self.scripts)
        self.source = os.path.join(self.work.name, "probe.cpp")
        with open(self.source, "w", encoding="utf-8") as out:
            out.write(SOURCE)
        self.library = os.path.join(self.folder, "libprobe.so")
        self.link()

    def tearDown(self):
        self.work.cleanup()

    def link(self, script=None):
        command = [COMPILER, "-O2", "-fPIC", "-shared", "-ffunction-sections", "-o", self.library, self.source]
        if script:
            command.append("-Wl,-T," + script)
        subprocess.run(command, check=True)

    def record(self, dump_text, add=False, prune=False):
        dump = os.path.join(self.work.name, "dump")
        with open(dump, "w", encoding="utf-8") as out:
            out.write(dump_text)
        flags = (["--add"] if add else []) + (["--prune"] if prune else [])
        subprocess.run([sys.executable, os.path.join(HERE, "order.py")] + flags
                       + [self.folder, self.scripts, dump], check=True, stdout=subprocess.DEVNULL)
        return os.path.join(self.scripts, "probe.ld")

    def placed(self):
        """Which functions of the linked library lie in the placed section."""
        start, end = section(self.library, ".text.startup_run")
        return {name: start <= address < end for name, address in symbols(self.library).items()}

    def test_what_a_start_runs_lies_in_front(self):
        # The start called both overrides through the second base and Run: as callgrind names
        # functions of the file's ".text".
        script = self.record("ob=%s\nfn=Run\nfn=_ZThn8_N1C1gEv\nfn=_ZThn8_N1D1gEv\n" % self.library)
        self.link(script)
        placed = self.placed()
        cases = [
            ("the function the start called", "Run", True),
            ("a thunk with a section of its own", "_ZThn8_N1C1gEv", True),
            ("a thunk of a function defined in its class", "_ZThn8_N1D1gEv", True),
            ("the C runtime's code that runs at load", "frame_dummy", True),
            ("the static constructor", next(n for n in placed if n.startswith("_GLOBAL__sub_I_")), True),
            ("a function the start did not run", "_Z6NotRuni", False),
        ]
        for what, name, expected in cases:
            with self.subTest(what):
                self.assertIn(name, placed)
                self.assertEqual(placed[name], expected, name)

    def test_a_function_recorded_under_the_name_of_an_alias_is_placed(self):
        # As GCC leaves two identical functions it merges: one name is an alias of the other's
        # code, in the section named after the other.
        self.link(self.record("ob=%s\nfn=MergedTwin\n" % self.library))
        placed = self.placed()
        self.assertTrue(placed["Merged"])
        self.assertTrue(placed["MergedTwin"])
        self.assertFalse(placed["_Z6NotRuni"])

    def test_a_file_whose_start_ran_only_placed_code_keeps_its_script(self):
        self.link(self.record("ob=%s\nfn=Run\n" % self.library))
        # Once linked so, the start's code lies outside ".text" and callgrind names no file for it.
        script = self.record("ob=???\nfn=Run\n")
        self.assertTrue(os.path.exists(script))
        self.link(script)
        placed = self.placed()
        self.assertTrue(placed["Run"])
        self.assertTrue(placed["frame_dummy"])


    def test_a_second_build_adds_to_the_lists_and_a_plain_recording_replaces_them(self):
        # The other build type's recording named a function this start does not run, and a list
        # of a file this build does not load.
        self.record("ob=%s\nfn=_Z6NotRuni\n" % self.library)
        other = os.path.join(self.scripts, "gone.ld")
        with open(other, "w", encoding="utf-8") as out:
            out.write(order.HEADER + "    *(.text.Gone)\n" + order.FOOTER)
        script = self.record("ob=%s\nfn=Run\n" % self.library, add=True)
        self.link(script)
        placed = self.placed()
        self.assertTrue(placed["Run"])
        self.assertTrue(placed["_Z6NotRuni"])
        self.assertEqual(order.listed_names(other), {"Gone"})
        self.link(self.record("ob=%s\nfn=Run\n" % self.library))
        placed = self.placed()
        self.assertTrue(placed["Run"])
        self.assertFalse(placed["_Z6NotRuni"])
        self.assertFalse(os.path.exists(other))


    def test_pruning_drops_what_this_build_defines_and_no_longer_runs_and_keeps_the_other_builds_names(self):
        # An earlier recording placed NotRun; the other build's list names a clone this build
        # does not have.
        script = self.record("ob=%s\nfn=_Z6NotRuni\n" % self.library)
        with open(script, encoding="utf-8") as lines:
            text = lines.read()
        with open(script, "w", encoding="utf-8") as out:
            out.write(text.replace(order.FOOTER, "    *(.text._Z6NotRuni.constprop.0)\n" + order.FOOTER))
        self.link(self.record("ob=%s\nfn=Run\n" % self.library, add=True, prune=True))
        placed = self.placed()
        self.assertTrue(placed["Run"])
        self.assertFalse(placed["_Z6NotRuni"])
        self.assertEqual(order.listed_names(script), {"Run", "_Z6NotRuni.constprop.0"})


    def test_placed_code_goes_to_the_files_whose_copy_ran_by_its_addresses(self):
        # A second file with the same functions, as every file that uses a template holds its own
        # copy of it.
        twin = os.path.join(self.folder, "libtwin.so")
        subprocess.run([COMPILER, "-O2", "-fPIC", "-shared", "-ffunction-sections", "-o", twin, self.source],
                       check=True)
        # Placed code lies outside ".text": callgrind names no file for it ("???") and gives the
        # process's own addresses of the instructions that ran (--dump-instr=yes); the map of the
        # process, kept beside the dump, tells whose they are.
        dump_text = ("ob=???\nfn=Run\n0x3010 3\ncfn=_ZN1C1gEv\ncalls=1 0x1200\n0x3014 1\n"
                     "fn=_ZN1C1gEv\n0x1200 1\n0x1204 1\n"
                     "fn=_Z6NotRuni\n0x9000 1\n"
                     "ob=%s\nfn=MakeC\n0x100 1\n"
                     "ob=%s\nfn=MakeD\n0x100 1\n" % (self.library, twin))
        maps = ("1000-2000 r-xp 00001000 fe:00 1 %s\n2000-3000 r--p 00002000 fe:00 1 %s\n"
                "3000-4000 r-xp 00001000 fe:00 2 %s\n8000-a000 r-xp 00000000 fe:00 3 /usr/lib/libother.so\n"
                % (self.library, self.library, twin))

        def where(name, listed):
            return {target for target, names in listed.items() if name in names}

        for with_map in (True, False):
            with self.subTest(with_map=with_map):
                for old in os.listdir(self.scripts):
                    os.remove(os.path.join(self.scripts, old))
                dump = os.path.join(self.work.name, "dump")
                if os.path.exists(dump + ".maps"):
                    os.remove(dump + ".maps")
                if with_map:
                    with open(dump + ".maps", "w", encoding="utf-8") as out:
                        out.write(maps)
                self.record(dump_text)
                listed = {target: order.listed_names(os.path.join(self.scripts, target + ".ld"))
                          for target in ("probe", "twin")}
                both = {"probe", "twin"}
                cases = [
                    ("run by one file's copy", "Run", {"twin"} if with_map else both),
                    ("run by the other's", "_ZN1C1gEv", {"probe"} if with_map else both),
                    ("at no address of ours", "_Z6NotRuni", both),
                    ("code of a named file", "MakeC", {"probe"}),
                    ("and of the other", "MakeD", {"twin"}),
                ]
                for what, name, expected in cases:
                    self.assertEqual(where(name, listed), expected, what)


# Constants of a page each (aligned), so that a page read names one of them; a table larger than
# rodata.LARGEST; and, in a member of a static library, literals in a section whose name every
# object has (".rodata.str1.1": a table's texts, no function's own).
DATA_SOURCE = r"""
extern "C" {
alignas(4096) extern const unsigned char kRead[4096] = {1};
alignas(4096) extern const unsigned char kNotRead[4096] = {2};
alignas(4096) extern const unsigned char kLarge[5 * 4096] = {3};
int Code(int n) { return n * 3 + kRead[n] + kNotRead[n] + kLarge[n]; }
}
"""
NAMES_SOURCE = r"""
extern "C" const char* const kNames[] = {"a literal the start reads", "and its neighbour"};
extern "C" const char* Name(int n) { return kNames[n]; }
"""


class ReadOnlyData(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        w = self.work.name
        self.folder = os.path.join(w, "bin")
        self.scripts = os.path.join(w, "order")
        self.maps = os.path.join(w, "maps")
        for folder in (self.folder, self.scripts, self.maps):
            os.makedirs(folder)
        for name, text in (("data.cpp", DATA_SOURCE), ("names.cpp", NAMES_SOURCE)):
            with open(os.path.join(w, name), "w", encoding="utf-8") as out:
                out.write(text)
        flags = ["-O2", "-fPIC", "-ffunction-sections", "-fdata-sections"]
        subprocess.run([COMPILER] + flags + ["-c", "-o", os.path.join(w, "data.o"), os.path.join(w, "data.cpp")],
                       check=True)
        subprocess.run([COMPILER] + flags + ["-c", "-o", os.path.join(w, "names.o"), os.path.join(w, "names.cpp")],
                       check=True)
        subprocess.run(["ar", "rcs", os.path.join(w, "libparts.a"), os.path.join(w, "names.o")], check=True)
        self.library = os.path.join(self.folder, "libprobe.so")

    def tearDown(self):
        self.work.cleanup()

    def link(self, script=None):
        w = self.work.name
        command = [COMPILER, "-shared", "-o", self.library, os.path.join(w, "data.o"),
                   "-Wl,--whole-archive", os.path.join(w, "libparts.a"), "-Wl,--no-whole-archive",
                   "-Wl,-Map=" + os.path.join(self.maps, "probe.map")]
        if script:
            command.append("-Wl,-T," + script)
        subprocess.run(command, check=True)

    def offset_of(self, address):
        return address - rodata.segment_delta(self.library)

    def test_what_a_start_read_lies_in_a_section_of_its_own(self):
        self.link()
        constants = {name: address for address, _, name in rodata_constants(self.library)}
        with open(self.library, "rb") as binary:
            literal = binary.read().index(b"a literal the start reads")
        page = rodata.PAGE
        read = [self.offset_of(constants["kRead"]) // page * page, literal // page * page,
                self.offset_of(constants["kLarge"]) // page * page + page]
        pages = os.path.join(self.work.name, "pages")
        with open(pages, "w", encoding="utf-8") as out:
            out.write("libprobe.so %s\n" % " ".join(map(str, read)))
        subprocess.run([sys.executable, os.path.join(HERE, "rodata.py"), "write", self.folder, self.maps,
                        self.scripts, pages], check=True, stdout=subprocess.DEVNULL)
        script = os.path.join(self.scripts, "probe.rodata.lds")
        with open(script, encoding="utf-8") as lines:
            self.assertIn("*libparts.a:names.o(.rodata.str1.1)", lines.read())
        self.link(script)
        start, end = section(self.library, ".rodata.startup_run")
        constants = {name: address for address, _, name in rodata_constants(self.library)}
        with open(self.library, "rb") as binary:
            literal = binary.read().index(b"a literal the start reads")
        cases = [
            ("a constant on a page read", constants["kRead"], True),
            ("a literal of a common section read, with its object", self.offset_of(literal) + 0
             + rodata.segment_delta(self.library), True),
            ("a constant on no page read", constants["kNotRead"], False),
            ("a large table read in one place", constants["kLarge"], False),
        ]
        for what, address, expected in cases:
            with self.subTest(what):
                self.assertEqual(start <= address < end, expected, what)
        # In a segment that is not the text's, on pages of its own: a touch there maps no code.
        self.assertNotIn("E", segment_flags(self.library, start))
        self.assertFalse(any(start // rodata.PAGE <= page <= (end - 1) // rodata.PAGE
                             for page in pages_of(self.library, ".text")))

    def test_a_recording_added_keeps_what_the_lists_named(self):
        self.link()
        constants = {name: address for address, _, name in rodata_constants(self.library)}
        page = rodata.PAGE
        script = os.path.join(self.scripts, "probe.rodata.lds")
        for add, read, expected in ((False, "kRead", {"kRead"}), (True, "kNotRead", {"kRead", "kNotRead"}),
                                    (False, "kNotRead", {"kNotRead"})):
            pages = os.path.join(self.work.name, "pages")
            with open(pages, "w", encoding="utf-8") as out:
                out.write("libprobe.so %d\n" % (self.offset_of(constants[read]) // page * page))
            subprocess.run([sys.executable, os.path.join(HERE, "rodata.py"), "write"] + (["--add"] if add else [])
                           + [self.folder, self.maps, self.scripts, pages], check=True, stdout=subprocess.DEVNULL)
            with self.subTest(add=add, read=read):
                self.assertEqual(rodata.listed_patterns(script), {"*(.rodata.%s)" % name for name in expected})

    def test_the_maps_input_sections_are_read_with_their_places(self):
        self.link()
        found = {(name, obj.endswith("(names.o)")): (at, size)
                 for at, size, name, obj in rodata.input_sections(os.path.join(self.maps, "probe.map"))}
        constants = {name: address for address, _, name in rodata_constants(self.library)}
        self.assertEqual(found[(".rodata.kRead", False)], (constants["kRead"], 4096))
        self.assertEqual(found[(".rodata.kLarge", False)], (constants["kLarge"], 5 * 4096))
        self.assertIn((".rodata.str1.1", True), found)
        cases = [
            ("an archive's member", "Lib/x/libparts.a(names.o)", "*libparts.a:names.o"),
            ("an object of the target", "CMakeFiles/probe.dir/data.cpp.o", "*CMakeFiles/probe.dir/data.cpp.o"),
        ]
        for what, name, expected in cases:
            with self.subTest(what):
                self.assertEqual(rodata.object_pattern(name), expected)


def segment_flags(path, address):
    """The flags ("R", "R E", ...) of the loaded segment that holds the address."""
    listing = subprocess.run(["readelf", "-lW", path], capture_output=True, text=True, check=True).stdout
    for line in listing.splitlines():
        m = re.match(r"\s*LOAD\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(.*?)\s+0x", line)
        if m and int(m.group(1), 16) <= address < int(m.group(1), 16) + int(m.group(2), 16):
            return m.group(3)
    return None


def pages_of(path, name):
    """The pages the section of that name lies on."""
    start, end = section(path, name)
    return range(start // rodata.PAGE, (end - 1) // rodata.PAGE + 1)


def rodata_constants(path):
    """(address, size, name) of the file's named read-only data, global ones too."""
    listing = subprocess.run(["nm", "-S", "--defined-only", path], capture_output=True, text=True, check=True).stdout
    return [(int(f[0], 16), int(f[1], 16), f[3]) for f in (line.split() for line in listing.splitlines())
            if len(f) == 4 and f[2] in "rR"]


class Names(unittest.TestCase):
    def test_sections_of_a_name(self):
        cases = [
            ("a plain function", "_ZN4CBar4ShowEv", ["_ZN4CBar4ShowEv"]),
            ("a constructor and its twin", "_ZN5CViewC1Ev", ["_ZN5CViewC1Ev", "_ZN5CViewC2Ev"]),
            ("the unlikely part of a function", "_ZN4CBar4ShowEv.cold", ["unlikely._ZN4CBar4ShowEv"]),
            ("a fixed-offset thunk", "_ZThn152_N10CMainFrame11GetFrameWndEv",
             ["_ZThn152_N10CMainFrame11GetFrameWndEv", "_ZN10CMainFrame11GetFrameWndEv"]),
            ("a virtual-offset thunk of a destructor", "_ZTv0_n24_N3FooD1Ev",
             ["_ZTv0_n24_N3FooD1Ev", "_ZN3FooD1Ev", "_ZN3FooD2Ev"]),
            ("a static constructor (placed by the header)", "_GLOBAL__sub_I_unity_0_cxx.cxx", []),
        ]
        for what, name, expected in cases:
            with self.subTest(what):
                self.assertEqual(list(order.section_names(name)), expected)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--compiler", default=COMPILER)
    arguments, rest = parser.parse_known_args()
    COMPILER = arguments.compiler
    unittest.main(argv=[sys.argv[0]] + rest)
