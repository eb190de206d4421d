#!/usr/bin/env python3
"""Writes the start-up order of each of our program's files from callgrind dumps of a start.

    order.py [--add [--prune]] PROGRAM_FOLDER OUTPUT_FOLDER DUMP...

Every function of a file in PROGRAM_FOLDER, or of a plug-in in its "Plugins" folder, that ran in
one of the dumps is named in OUTPUT_FOLDER/<target>.ld, a linker script that adds an output section
holding those functions' sections (each function has its own with -ffunction-sections) before the
rest of the text. The
target is the file's CMake target: "libqmpl.so" -> qmpl, "Synx.so" -> Synx, "quillmere" ->
quillmere. The names are sorted, so that a new recording changes only what the start changed.
A complete-object constructor or destructor ("C1", "D1") is an alias of the base-object one
whose section holds them both, so both names are written. Callgrind names no file for code that
lies outside the files' ".text" (the placed functions themselves, once a build has them): such a
function goes to the files whose copy of it ran, told by its instructions' addresses and the map of
the recorded process kept beside the dump (DUMP.maps); without them, to each of our files whose
symbol table defines it.
With --add the functions already named in a script are kept beside those of the dumps, and no
script is removed: the lists serve the Release build and the RelWithDebInfo build users run, whose
optimisations name, clone and split functions differently, so each build's recording adds to them.
With --prune as well, a named function that the recorded build defines but none of its starts ran
is dropped (a start that stopped calling it), while the names this build does not define (the
other build type's clones and split parts) stay: otherwise the placed block, which is resident
whole, grows with every recording.
Every script begins with what every start runs whatever the recording saw: the C runtime's start
code and the static constructors. A file the starts do not load gets no script (an old one whose
file is gone is removed).
"""
import bisect
import os
import re
import subprocess
import sys

HEADER = """\
/* The functions a start of the program runs, placed together at the front of the text so that
   the start touches (and the kernel maps) as few pages of the file as it can. Written by
   tools/startup-order/record from a recorded start: rerun it after large changes. A name that no
   longer exists matches nothing; a function that is new lies with the rest of the text. */
SECTIONS
{
  .text.startup_run :
  {
    /* Run at every start whatever the recording saw: the C runtime's start code, the processor
       feature probe the compiler's runtime library runs before the constructors and the
       resource compiler's registration functions (their files' text is not split by function),
       and the static constructors of every source. */
    *crt*.o(.text)
    *libgcc.a:cpuinfo.o(.text)
    *qrc_*.o(.text)
    *(.text.startup .text.startup.*)
"""
FOOTER = """\
  }
}
INSERT BEFORE .text;
"""

# A section name the linker reads as one literal name: mangled C++ and C names, with GCC's clone
# suffixes (".constprop.0", ".isra.0", ".part.0"). Anything else (an address for a function
# without a symbol, a name with a version) is left out.
PLAIN_NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_.$]*$")


def target_of(file_name):
    file_name = os.path.basename(file_name)
    if file_name.endswith(".so"):
        stem = file_name[: -len(".so")]
        return stem[3:] if stem.startswith("lib") else stem
    return file_name


def aliases_of(path):
    """The functions the file's symbol table defines: name -> the names of the functions at the
    same address, itself among them. Where GCC
    merges identical functions (the split-off parts of two template functions, say) one keeps
    the code in the section named after it and the others' names become aliases there, and the
    start may be recorded under any of them."""
    listing = subprocess.run(["nm", "--defined-only", path], capture_output=True, text=True, check=True).stdout
    at = {}
    addresses = {}
    for fields in (line.split() for line in listing.splitlines()):
        if len(fields) == 3 and fields[1] in "tTwW":
            at.setdefault(fields[0], set()).add(fields[2])
            addresses.setdefault(fields[2], set()).add(fields[0])
    return {name: set().union(*(at[a] for a in where)) for name, where in addresses.items()}


def our_name(path, program_folder):
    """The file's name as this script knows it: relative to the program folder for the program's
    files and the plug-ins in its "Plugins" folder, None for any other file."""
    folder = os.path.realpath(os.path.dirname(path))
    if folder == program_folder:
        return os.path.basename(path)
    if folder == os.path.join(program_folder, "Plugins"):
        return os.path.join("Plugins", os.path.basename(path))
    return None


def our_files(program_folder):
    """The names of the program's files and plug-ins, as our_name gives them."""
    names = os.listdir(program_folder)
    plugins = os.path.join(program_folder, "Plugins")
    if os.path.isdir(plugins):
        names += [os.path.join("Plugins", name) for name in os.listdir(plugins) if name.endswith(".so")]
    return names


def mapped_files(maps_path, program_folder):
    """The executable ranges of our files in the recorded process, sorted: (start, end, file name).
    Empty when the recording kept no map of the process (DUMP.maps)."""
    ranges = []
    if not os.path.exists(maps_path):
        return ranges
    with open(maps_path, encoding="utf-8", errors="replace") as lines:
        for fields in (line.split() for line in lines):
            if len(fields) < 6 or "x" not in fields[1]:
                continue
            name = our_name(fields[5], program_folder)
            if name:
                start, end = (int(x, 16) for x in fields[0].split("-"))
                ranges.append((start, end, name))
    ranges.sort()
    return ranges


def file_at(ranges, address):
    """The file whose executable range holds the address, or None."""
    i = bisect.bisect_right(ranges, (address, float("inf"), "")) - 1
    return ranges[i][2] if i >= 0 and ranges[i][0] <= address < ranges[i][1] else None


def functions_run(dump, program_folder, ours):
    """(file name, function name) of every function of the program's files the dump counts.

    Callgrind names no file for code outside ".text" (the placed functions themselves): with the
    map of the recorded process beside the dump (DUMP.maps) and the dump's instruction addresses
    (--dump-instr=yes, which callgrind gives there as the process's own), such a function goes to
    the files whose code at those addresses ran; without them, to each of our files whose symbol
    table defines it (a template's copy in every file that uses it, run or not)."""
    found = set()
    ranges = mapped_files(dump + ".maps", program_folder)
    current = None
    unplaced = None  # the name of the function outside ".text" whose lines are being read
    ran_in = set()

    def place(name, files):
        files = [file_name for file_name in files if name in ours.get(file_name, ())]
        if files:
            found.update((file_name, name) for file_name in files)
        else:
            found.update((file_name, name) for file_name, names in ours.items() if name in names)

    with open(dump, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            if line.startswith(("ob=", "fn=")) and unplaced:
                place(unplaced, ran_in)
                unplaced = None
            if line.startswith("ob="):
                path = line[3:].rstrip("\n")
                current = our_name(path, program_folder) or path
            elif line.startswith("fn="):
                # A recursive call's own entry is named "name'2".
                name = line[3:].rstrip("\n").split("'")[0]
                if not PLAIN_NAME.match(name):
                    continue
                if current in ours:
                    found.add((current, name))
                elif current == "???":
                    unplaced = name
                    ran_in = set()
            elif unplaced and ranges and line.startswith("0x"):
                # An instruction of the function (a call's line too: its calling instruction).
                file_name = file_at(ranges, int(line.split()[0], 16))
                if file_name:
                    ran_in.add(file_name)
    if unplaced:
        place(unplaced, ran_in)
    return found


# "_ZN5CViewC1Ev" -> "_ZN5CViewC2Ev": the constructor or destructor at the end of a nested name
# (a template constructor's arguments follow it: "C1I...").
STRUCTOR = re.compile(r"(?<=[0-9A-Za-z_])([CD])1(?=[EI])")


# "_ZThn152_N10CMainFrame11GetFrameWndEv" -> "_ZN10CMainFrame11GetFrameWndEv": a thunk that
# adjusts "this" for a base class ("Th", fixed offset; "Tv", virtual offset; "Tc", covariant return)
# has a section of its own, except the thunk of a function defined in its class (an inline
# one, emitted in a group): that lies in the function's section.
THUNK = re.compile(r"^_ZT(?:h[n]?\d+_|v[n]?\d+_[n]?\d+_|c(?:h[n]?\d+_|v[n]?\d+_[n]?\d+_){2})")


def section_names(name):
    """The sections that hold the function of that name: its own, its base-object twin's, and for
    the part GCC splits off a function for the paths it judged unlikely (".cold"), the
    function's ".text.unlikely." section. A thunk's own and its target's; a static constructor's
    section (".text.startup.") is placed whole by the header."""
    if name.startswith("_GLOBAL__sub_I_"):
        return
    thunk = THUNK.match(name)
    if thunk:
        yield name
        name = "_Z" + name[thunk.end():]
    if name.endswith(".cold"):
        yield "unlikely." + name[: -len(".cold")]
        return
    yield name
    other = STRUCTOR.sub(r"\g<1>2", name)
    if other != name:
        yield other


LISTED = re.compile(r"^    \*\(\.text\.([A-Za-z0-9_.$]+)\)$")


def listed(path, pattern):
    """What the lines of a script written here that match the pattern name (its first group); empty
    when there is no such script."""
    if not os.path.exists(path):
        return set()
    with open(path, encoding="utf-8") as lines:
        return {m.group(1) for m in map(pattern.match, lines) if m}


def listed_names(path):
    """The function sections a script written here names (the header's fixed lines left out)."""
    return listed(path, LISTED)


def main():
    args = sys.argv[1:]
    add = bool(args) and args[0] == "--add"
    if add:
        args = args[1:]
    prune = add and bool(args) and args[0] == "--prune"
    if prune:
        args = args[1:]
    if len(args) < 3:
        sys.exit(__doc__)
    program_folder = os.path.realpath(args[0])
    output = args[1]
    dumps = args[2:]
    # The files of the program folder that the starts loaded, with the functions each defines.
    loaded = set()
    for dump in dumps:
        with open(dump, encoding="utf-8", errors="replace") as lines:
            for line in lines:
                if line.startswith(("ob=", "cob=")):
                    name = our_name(line.split("=", 1)[1].rstrip("\n"), program_folder)
                    if name:
                        loaded.add(name)
    # Code that lies outside ".text" is named without its file, so a file whose start runs only
    # placed code (its static constructors) is not seen as loaded: one recorded before still is.
    for name in our_files(program_folder):
        if os.path.exists(os.path.join(output, target_of(name) + ".ld")):
            loaded.add(name)
    aliases = {name: aliases_of(os.path.join(program_folder, name)) for name in loaded}
    ours = {name: set(functions) for name, functions in aliases.items()}
    # Every loaded file runs its C runtime code and static constructors, which the header places.
    by_target = {target_of(name): set() for name in loaded}
    for dump in dumps:
        for file_name, name in functions_run(dump, program_folder, ours):
            placed = by_target.setdefault(target_of(file_name), set())
            for alias in aliases.get(file_name, {}).get(name, {name}):
                placed.update(section_names(alias))
    if add:
        for old in os.listdir(output):
            if old.endswith(".ld"):
                by_target.setdefault(old[: -len(".ld")], set())
    # With --prune, the sections of the functions each target of this build defines, so that
    # those its starts did not run are dropped from the old list.
    defined = {}
    for name, functions in aliases.items() if prune else ():
        sections = defined.setdefault(target_of(name), set())
        for function in functions:
            sections.update(section_names(function))
    for target in sorted(by_target):
        names = by_target[target]
        path = os.path.join(output, target + ".ld")
        if add:
            names |= listed_names(path) - (defined.get(target, set()) - names)
        with open(path + ".new", "w", encoding="utf-8") as out:
            out.write(HEADER)
            for name in sorted(names):
                out.write("    *(.text.%s)\n" % name)
            out.write(FOOTER)
        os.replace(path + ".new", path)
        print("%-20s %6d functions" % (target, len(names)))
    for old in [] if add else os.listdir(output):
        if old.endswith(".ld") and old[: -len(".ld")] not in by_target:
            os.remove(os.path.join(output, old))
            print("%-20s removed (the start loads no such file)" % old[: -len(".ld")])


if __name__ == "__main__":
    main()
