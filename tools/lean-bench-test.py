#!/usr/bin/env python3
"""Checks that CI's main build compiles and links every benchmark as qm_lean_bench makes it: each
source under bench/ at -Og (with -g0 where the build leaves debug information out of test code),
each benchmark program linked with lld where the build has it. A benchmark its lean pass does not
reach costs the build a fully optimised compile with debug information and a slower link, and
nothing else shows it.

Usage: lean-bench-test.py BUILD_FOLDER [--no-debug] [--lld]   (run by CTest as lean_bench, label cibudget)
"""
import json
import os
import re
import sys


def main():
    build = sys.argv[1]
    no_debug = "--no-debug" in sys.argv[2:]
    lld = "--lld" in sys.argv[2:]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    bench = os.path.join(root, "bench") + os.sep
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    sources = [e for e in commands if e["file"].startswith(bench)]
    faults = []
    for entry in sources:
        args = entry.get("arguments") or entry["command"].split()
        levels = [a for a in args if re.fullmatch(r"-O[0-3sg]?", a)]
        debug = [a for a in args if re.fullmatch(r"-g[0-3]?", a)]
        name = os.path.relpath(entry["file"], root)
        if not levels or levels[-1] != "-Og":
            faults.append(f"{name}: compiled at {levels[-1] if levels else 'no -O'}, not -Og")
        if no_debug and (not debug or debug[-1] != "-g0"):
            faults.append(f"{name}: compiled with {debug[-1] if debug else 'no -g'}, not -g0")
    if not sources:
        faults.append("no benchmark source in the build's compile commands")
    links = 0
    if lld:
        # A program's link statement and its flags, as CMake's Ninja generator writes them.
        with open(os.path.join(build, "build.ninja"), encoding="utf-8") as f:
            ninja = f.read()
        for match in re.finditer(r"^build bin/(bench_[^ :]+): CXX_EXECUTABLE_LINKER[^\n]*\n((?:  [^\n]*\n)*)",
                                 ninja, re.M):
            links += 1
            flags = re.search(r"^  LINK_FLAGS = (.*)$", match.group(2), re.M)
            if not flags or "-fuse-ld=lld" not in flags.group(1):
                faults.append(f"{match.group(1)}: not linked with lld")
        if links == 0:
            faults.append("no benchmark program's link in build.ninja")
    for fault in faults:
        print(fault)
    print(f"{len(sources)} benchmark sources, {links} links checked: {len(faults)} not lean")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
