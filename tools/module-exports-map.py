#!/usr/bin/env python3
"""Writes the version script of a component module's (or the program's) link: the entry, the names
that cmake/component-module.map keeps by name, and, by name too, each object GCC makes one per
process ("u" in nm: local statics of inline functions with their guards, static members of
templates, inline variables) that the link's objects and static libraries define.

    module-exports-map.py BUILD_DIR FILE_NAME MAP OUTPUT

Run by the link itself (before the linker), so the list always follows the code. The map's own
patterns ("_ZN*E" for the static members) match every function whose last parameter is a nested
type as well: some 1,900 functions of the parser module alone, whose names filled its dynamic
tables (about a quarter of a megabyte of the module that the loader reads at every start). Where
the link's inputs cannot be read (another generator than Ninja), the map is copied as it is.
"""
import os
import re
import sys

import importlib.util

_spec = importlib.util.spec_from_file_location(
    "module_exports", os.path.join(os.path.dirname(os.path.abspath(__file__)), "module-exports.py"))
module_exports = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(module_exports)


def names_kept_by_map(text):
    """The names (no patterns) in the map's global part."""
    body = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    match = re.search(r"global:(.*?)local:", body, flags=re.S)
    names = []
    for entry in (match.group(1) if match else "").split(";"):
        entry = entry.strip()
        if entry and not any(c in entry for c in "*?["):
            names.append(entry)
    return names


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    build, file_name, map_path, output = sys.argv[1:]
    with open(map_path, encoding="utf-8") as source:
        text = source.read()
    try:
        inputs = module_exports.link_inputs(build, file_name)
    except (OSError, SystemExit):
        inputs = None
    if inputs is None:
        result = text
    else:
        unique = set()
        for path in inputs:
            if os.path.exists(path):
                unique.update(name for name, kind in module_exports.symbols(path).items() if kind == "u")
        kept = sorted(name for name in unique if module_exports.KEPT.match(name))
        lines = ["/* Written by tools/module-exports-map.py from cmake/component-module.map for %s. */" % file_name,
                 "{", "  global:"]
        lines += ["    %s;" % name for name in names_kept_by_map(text) + kept]
        lines += ["  local:", "    *;", "};", ""]
        result = "\n".join(lines)
    # Rewritten only when it changes: the link depends on it.
    old = None
    if os.path.exists(output):
        with open(output, encoding="utf-8") as current:
            old = current.read()
    if old != result:
        with open(output + ".new", "w", encoding="utf-8") as out:
            out.write(result)
        os.replace(output + ".new", output)


if __name__ == "__main__":
    main()
