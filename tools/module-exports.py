#!/usr/bin/env python3
"""Checks that each component module, and the program, still shares the objects C++ makes one per
process.

    module-exports.py BUILD_DIR MODULE...       (a MODULE without bin/MODULE.so is the program
                                                 bin/MODULE, which has no entry; a MODULE
                                                 "Plugins/Name" is a plug-in library, whose entry
                                                 is GetPluginComponent; a MODULE "libName.so"
                                                 is a shared library others link)

A component module exports only what cmake/component-module.map names. An object that GCC marks
unique (a local static of an inline function, a static member of a template, an inline variable:
"u" in nm) must stay exported, or the module gets a copy of its own and, for instance, the editor's
and the parser's view cells stop sharing their built singleton. For each module this reads its link
line in BUILD_DIR/build.ninja, collects the unique objects of its objects and static libraries, and
fails on every one the module defines but no longer exports as unique, unless it is a constant. It
also fails when the module exports more than its entry and what the map's patterns keep (the map
went missing from the link), and when it does not export its entry.

A shared library exports its own interface, but none of what it takes from the static libraries
whose objects every library of ours links a copy of (SHARED_COPIES): each library binds its own,
and an exported copy only gives the loader thousands of long names to map and search at start.
"""
import functools
import os
import re
import shlex
import subprocess
import sys

# Static libraries that every target using their headers links: a shared library keeps their names.
SHARED_COPIES = ("libqm_signal_instances.a",)

KEPT = re.compile(r"^(GetModuleComponent$|GetPluginComponent$|_ZZ|_ZGV|_ZN.*E$)")


# The modules link many of the same static libraries: each file is listed once.
@functools.lru_cache(maxsize=None)
def symbols(path, dynamic=False):
    """{name: type letter} of the symbols the file defines (not to be changed: it is shared)."""
    args = ["nm", "--defined-only"] + (["-D"] if dynamic else []) + [path]
    listing = subprocess.run(args, capture_output=True, text=True, check=True).stdout
    found = {}
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3:
            found[fields[2]] = fields[1]
    return found


@functools.lru_cache(maxsize=None)
def ninja_lines(build):
    with open(os.path.join(build, "build.ninja"), encoding="utf-8") as ninja:
        return ninja.read().split("\n")


def link_inputs(build, file_name):
    """The objects and static libraries of the link of bin/<file_name>, as paths."""
    lines = ninja_lines(build)
    head = re.compile(r"^build (\S*/)?%s: " % re.escape(file_name))
    for i, line in enumerate(lines):
        if head.match(line):
            words = line.split(": ", 1)[1].split()[1:]
            for follow in lines[i + 1:]:
                if not follow.startswith("  "):
                    break
                if follow.strip().startswith("LINK_LIBRARIES ="):
                    words += shlex.split(follow.split("=", 1)[1])
            paths = []
            for word in words:
                if word == "|":
                    continue
                if word.endswith((".o", ".a")):
                    path = word if os.path.isabs(word) else os.path.join(build, word)
                    if path not in paths:
                        paths.append(path)
            return paths
    raise SystemExit("%s: no link of %s in build.ninja" % (build, file_name))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    build = sys.argv[1]
    faults = []
    for module in sys.argv[2:]:
        library = module.startswith("lib") and module.endswith(".so")
        file_name = module if library else module + ".so"
        program = not library and not os.path.exists(os.path.join(build, "bin", file_name))
        if program:
            file_name = module
        path = os.path.join(build, "bin", file_name)
        unique = set()
        own = set()
        copied = set()
        for source in link_inputs(build, file_name):
            found = symbols(source)
            unique.update(name for name, kind in found.items() if kind == "u")
            if os.path.basename(source) in SHARED_COPIES:
                copied.update(name for name, kind in found.items() if kind not in "tdbr")
            elif source.endswith(".o"):
                own.update(found)
        defined = symbols(path)
        exported = symbols(path, dynamic=True)
        for name in sorted(unique):
            # A constant ("r": read-only, such as std::piecewise_construct) holds the same value in
            # every copy: only an object that can change must be shared.
            if name in defined and exported.get(name) != "u" and defined[name] not in "rR":
                faults.append("%s: %s is one per process but the file keeps a copy of its own" % (file_name, name))
        if library:
            leaked = sorted(name for name in copied - own if name in exported)
            if leaked:
                faults.append("%s: exports %d names of the copies every library links, such as %s"
                              % (file_name, len(leaked), leaked[0]))
            print("%s: %d names exported, %d of the %d it took from %s"
                  % (file_name, len(exported), len(leaked), len(copied & set(defined)), ", ".join(SHARED_COPIES)))
            continue
        entry = "GetPluginComponent" if module.startswith("Plugins/") else "GetModuleComponent"
        if not program and entry not in exported:
            faults.append("%s: does not export %s" % (file_name, entry))
        extra = [name for name, kind in exported.items()
                 if not KEPT.match(name) and name not in ("_edata", "_end", "__bss_start")]
        if extra:
            faults.append("%s: exports %d names the map does not keep, such as %s" % (file_name, len(extra), extra[0]))
        print("%s: %d names exported, %d one-per-process objects shared" % (file_name, len(exported), len(unique & set(defined))))
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
