#!/usr/bin/env python3
"""The read-only data a start of the program reads, placed together (tools/startup-order/record-rodata).

    rodata.py pages PID PROGRAM_FOLDER OUT     (while the recorded process runs)
    rodata.py write [--add] PROGRAM_FOLDER MAP_FOLDER OUTPUT_FOLDER PAGES...

"pages" writes, for each of our files the process PID has mapped, the offsets of its pages that are
resident (read from /proc/PID/pagemap) to OUT, one "file offset..." line each. Recorded from a start
whose files were not in the page cache and whose mappings were advised as read at random (the
kernel then maps only the pages a start touches, not the 64 KB or more around each), these are the
pages the start read.

"write" writes, for each such file, OUTPUT_FOLDER/<target>.rodata.lds: a linker script that adds an
output section before ".rodata", on a page of its own after the text (beside ".eh_frame_hdr" after
".rodata", the touches of one made the other resident), holding
every input section of the file's read-only data that lay on a page a start read and is not large
(a large table read in one place would pull all of itself along). Where each input section lay is
read from the link's map (MAP_FOLDER/<target>.map, which the build writes): with -fdata-sections
each constant has a section of its own (type names, tables, a function's literals and jump tables),
and the literals the linker merges are kept, one input section after the other, where the first
section that had them lies. A section with a name of its own is named alone; one of the names every
object has (".rodata", ".rodata.str4.8", ".rodata.cst16") with its object. The linker merges equal
literals only within an output section, so one that a placed and another section both hold is kept
in both. The kernel maps 64 KB of a file around every page first touched: the data a start reads,
strewn over a file's read-only data, kept nearly all of it resident. With --add the sections a
script names already are kept beside those read: a recording sees some of a start's later reads and
not others (a start from disk reaches them at different moments), so lists made from several agree
better with a start than any one of them.
"""
import os
import re
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import order  # noqa: E402

PAGE = os.sysconf("SC_PAGE_SIZE")
# A constant larger than this is left where it lies even when a start read from it.
LARGEST = 16 * 1024
MAPPING = re.compile(r"^([0-9a-f]+)-([0-9a-f]+) \S+ ([0-9a-f]+) \S+ \S+\s*(.*)$")

HEADER = """\
/* The read-only data a start of the program reads, placed together beside the rest of the file's
   read-only data so that the start touches (and the kernel maps) as few of its pages as it can.
   Written by tools/startup-order/record-rodata from a recorded start: rerun it after large changes.
   A name that no longer exists matches nothing; new data lies with the rest. */
SECTIONS
{
  /* A page of its own after the text, which the default script would otherwise give .rodata only
     after this section (the kernel maps around a touch only within one mapping). */
  . = ALIGN(CONSTANT (MAXPAGESIZE));
  .rodata.startup_run :
  {
"""
FOOTER = """\
  }
}
INSERT BEFORE .rodata;
"""


def resident_pages(pid, program_folder):
    """file name (as order.our_name gives it) -> sorted offsets of its resident pages."""
    found = {}
    with open("/proc/%d/pagemap" % pid, "rb") as pagemap, open("/proc/%d/maps" % pid, encoding="utf-8") as maps:
        for line in maps:
            m = MAPPING.match(line)
            if not m or not m.group(4).startswith("/"):
                continue
            name = order.our_name(m.group(4), program_folder)
            if not name:
                continue
            start, end, offset = int(m.group(1), 16), int(m.group(2), 16), int(m.group(3), 16)
            pagemap.seek(start // PAGE * 8)
            entries = pagemap.read((end - start) // PAGE * 8)
            pages = found.setdefault(name, set())
            for i, (entry,) in enumerate(struct.iter_unpack("<Q", entries)):
                if entry >> 63:
                    pages.add(offset + i * PAGE)
    return {name: sorted(pages) for name, pages in found.items()}


def segment_delta(path):
    """Address minus file offset of the file's ".rodata" (the same for the sections after it in
    its segment), or None."""
    listing = subprocess.run(["readelf", "-SW", path], capture_output=True, text=True, check=True).stdout
    for line in listing.splitlines():
        m = re.match(r"\s*\[\s*\d+\]\s+\.rodata\s+\S+\s+([0-9a-f]+)\s+([0-9a-f]+)", line)
        if m:
            return int(m.group(1), 16) - int(m.group(2), 16)
    return None


OUTPUT_SECTIONS = (".rodata", ".rodata.startup_run")
# The section names every object may have: such a section is named with its object.
COMMON = re.compile(r"^\.rodata(\.str\d+\.\d+|\.cst\d+)?$")
SPAN = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")


def input_sections(map_path):
    """(address, size, section name, object) of the input sections the link map puts in the read-only
    data's output sections."""
    found = []
    output = None
    pending = None
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line and not line[0].isspace():
                output = line.split()[0]
                pending = None
                continue
            if output not in OUTPUT_SECTIONS:
                continue
            if pending is not None:
                m = SPAN.match(line)
                if m:
                    found.append((int(m.group(1), 16), int(m.group(2), 16), pending, m.group(3).strip()))
                pending = None
                continue
            if line.startswith(" ") and not line.startswith("  ") and not line.startswith(" *"):
                fields = line.split()
                if len(fields) == 1:
                    pending = fields[0]
                elif len(fields) >= 4 and fields[1].startswith("0x"):
                    found.append((int(fields[1], 16), int(fields[2], 16), fields[0], " ".join(fields[3:])))
    return found


def object_pattern(name):
    """The linker script's file pattern for an object as the map names it: "lib.a(member.o)" ->
    "*lib.a:member.o", "CMakeFiles/x.dir/a.cpp.o" -> "*CMakeFiles/x.dir/a.cpp.o"."""
    m = re.match(r"^(.*)\((.*)\)$", name)
    if m:
        return "*%s:%s" % (os.path.basename(m.group(1)), m.group(2))
    return "*" + name


def sections_read(path, map_path, pages):
    """The patterns of the input sections, no larger than LARGEST, that lie on a page read."""
    delta = segment_delta(path)
    if delta is None or not os.path.exists(map_path):
        return set()
    read = {delta + page for page in pages}
    patterns = set()
    for at, size, name, obj in input_sections(map_path):
        if size == 0 or size > LARGEST or not PLAIN_SECTION.match(name):
            continue
        first, last = at // PAGE * PAGE, (at + size - 1) // PAGE * PAGE
        if any(page in read for page in range(first, last + 1, PAGE)):
            patterns.add("%s(%s)" % (object_pattern(obj), name) if COMMON.match(name) else "*(%s)" % name)
    return patterns


# A section name the script may give as it is (no pattern characters, no spaces).
PLAIN_SECTION = re.compile(r"^\.rodata[A-Za-z0-9_.$]*$")


def read_pages(files):
    """file name -> offsets read, over every recording given."""
    pages = {}
    for path in files:
        with open(path, encoding="utf-8") as lines:
            for fields in (line.split() for line in lines):
                if fields:
                    pages.setdefault(fields[0], set()).update(int(x) for x in fields[1:])
    return pages


LISTED = re.compile(r"^    (\S+\(\S+\))$")


def listed_patterns(path):
    """The section patterns a script written here names."""
    return order.listed(path, LISTED)


def script_text(patterns):
    return HEADER + "".join("    %s\n" % p for p in sorted(patterns)) + FOOTER


def main():
    args = sys.argv[1:]
    if len(args) == 4 and args[0] == "pages":
        pid, program_folder, out = int(args[1]), os.path.realpath(args[2]), args[3]
        with open(out, "w", encoding="utf-8") as lines:
            for name, pages in sorted(resident_pages(pid, program_folder).items()):
                lines.write("%s %s\n" % (name, " ".join(map(str, pages))))
        return
    add = len(args) > 1 and args[0] == "write" and args[1] == "--add"
    if add:
        args = args[:1] + args[2:]
    if len(args) < 5 or args[0] != "write":
        sys.exit(__doc__)
    program_folder, maps, output = os.path.realpath(args[1]), args[2], args[3]
    for name, pages in sorted(read_pages(args[4:]).items()):
        target = order.target_of(name)
        script = os.path.join(output, target + ".rodata.lds")
        patterns = sections_read(os.path.join(program_folder, name), os.path.join(maps, target + ".map"), pages)
        if add:
            patterns |= listed_patterns(script)
        if not patterns:
            continue
        with open(script + ".new", "w", encoding="utf-8") as out:
            out.write(script_text(patterns))
        os.replace(script + ".new", script)
        print("%-20s %6d sections" % (target, len(patterns)))


if __name__ == "__main__":
    main()
