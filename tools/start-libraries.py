#!/usr/bin/env python3
"""Checks that neither the program nor a component module it loads at start is linked with a
library that a start must not load.

    start-libraries.py BUILD_DIR FILE...      (FILE: bin/FILE of the build)

The libraries each file names for the loader (readelf -d; pass the program's own libraries too)
must not include libxml2 (the XML readers open it at their first document: a start reads no XML),
libpcre2-32 (opened at the first expression compiled: a start compiles none) nor Boost.Regex
(nothing uses it any more). A library loaded at start costs every start its loading,
its relocations and the pages they touch, whether or not it is ever called.

Nor may a file hold libgcc's processor probe (`__cpu_indicator_init`, linked in by
`__builtin_cpu_supports`): its constructor runs as each file is loaded and reads tables in the
file's read-only data, so each file holding it keeps another 64 KB window of its own pages
resident from the start on. Checked in the files' symbol tables, where the build keeps them.
"""
import os
import subprocess
import sys

UNWANTED = ("libxml2.so", "libpcre2-32.so", "libboost_regex.so")
PROBE = "__cpu_indicator_init"


def main():
    build, files = sys.argv[1], sys.argv[2:]
    failures = 0
    for name in files:
        path = os.path.join(build, "bin", name)
        listing = subprocess.run(["readelf", "-d", path], capture_output=True, text=True, check=True).stdout
        for line in listing.splitlines():
            if "(NEEDED)" not in line or "[" not in line:
                continue
            library = line[line.index("[") + 1 : line.rindex("]")]
            if library.startswith(UNWANTED):
                print(f"{name} loads {library} at start")
                failures += 1
        symbols = subprocess.run(["nm", path], capture_output=True, text=True).stdout
        if any(line.split()[-1] == PROBE for line in symbols.splitlines() if line.strip()):
            print(f"{name} holds libgcc's processor probe ({PROBE}): ask the processor with <cpuid.h>")
            failures += 1
    print(f"{failures} unwanted library(ies) or probe(s) in {len(files)} files")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
