#!/usr/bin/env python3
"""Where a running program's resident memory lies (bench/startup-pages.sh runs it).

    startup_pages.py PID FOLDER [PERF_DATA PERF_PID]

Prints the resident memory of every mapping of process PID of at least 200 KB, then for each file
under FOLDER the resident KB of each of its ELF sections, read from the kernel's page tables
(/proc/PID/pagemap), biggest first. Given the data file of a `perf record -e page-faults -c 1 -d`
(process PERF_PID) that started the program, it ends the program once the pages are read (so
that nothing after the reading counts), waits for perf to write its data, and also prints each
of those sections' first touches: the page faults that mapped it, with the function that touched
it. The kernel maps up to 64 KB of a file around every page a process first touches, so
a section stays resident as widely as its first touches are spread, not as much as is read.
"""
import collections
import os
import re
import signal
import struct
import subprocess
import sys
import time

PAGE = os.sysconf("SC_PAGE_SIZE")
SECTION = re.compile(r"\s*\[\s*\d+\]\s+(\S+)\s+(\S+)\s+[0-9a-f]+\s+([0-9a-f]+)\s+([0-9a-f]+)")
MAPPING = re.compile(r"^([0-9a-f]+)-([0-9a-f]+) (\S+) ([0-9a-f]+) \S+ \S+\s*(.*)$")
MMAP_EVENT = re.compile(r"PERF_RECORD_MMAP2 \d+/\d+: \[0x([0-9a-f]+)\(0x([0-9a-f]+)\) @ (0x[0-9a-f]+|0) .*?\]: \S+ (\S+)")


def mappings(pid):
    """(start, end, permissions, file offset, path) of each mapping of the process."""
    with open("/proc/%d/maps" % pid, encoding="utf-8") as lines:
        for line in lines:
            m = MAPPING.match(line)
            if m:
                yield int(m.group(1), 16), int(m.group(2), 16), m.group(3), int(m.group(4), 16), m.group(5)


def resident_pages(pagemap, start, end):
    """For each page of [start, end): whether it is in memory or swapped out."""
    pagemap.seek(start // PAGE * 8)
    data = pagemap.read((end - start) // PAGE * 8)
    return [bool(entry >> 62 & 3) for (entry,) in struct.iter_unpack("<Q", data)]


_sections = {}


def sections(path):
    """(file start, file end, name) of the sections of the file that take room in it."""
    if path not in _sections:
        listing = subprocess.run(["readelf", "-SW", path], capture_output=True, text=True).stdout
        found = []
        for line in listing.splitlines():
            m = SECTION.match(line)
            if m and m.group(2) != "NOBITS":
                offset = int(m.group(3), 16)
                found.append((offset, offset + int(m.group(4), 16), m.group(1)))
        _sections[path] = found
    return _sections[path]


def section_at(path, offset, size=1):
    """The section that holds most of [offset, offset + size) of the file."""
    best, name = 0, "(between sections)"
    for start, end, section in sections(path):
        overlap = min(end, offset + size) - max(start, offset)
        if overlap > best:
            best, name = overlap, section
    return name


def first_touches(perf_data, folder):
    """(path, section) -> Counter of the functions whose page faults mapped it."""
    maps = []
    touches = collections.defaultdict(collections.Counter)
    listing = subprocess.run(["perf", "script", "-i", perf_data, "--show-mmap-events", "-F", "tid,addr,ip,sym,dso"],
                             capture_output=True, text=True, errors="replace").stdout
    for line in listing.splitlines():
        m = MMAP_EVENT.search(line)
        if m:
            start = int(m.group(1), 16)
            maps.append((start, start + int(m.group(2), 16), int(m.group(3), 16), m.group(4)))
            continue
        fields = line.split(None, 2)
        if len(fields) < 3 or not re.fullmatch(r"[0-9a-f]+", fields[1]):
            continue
        address = int(fields[1], 16)
        for start, end, offset, path in reversed(maps):
            if start <= address < end:
                if path.startswith(folder):
                    # The second symbol is the touching instruction's function (the first
                    # names the address touched when a symbol covers it).
                    toucher = re.sub(r"\+0x[0-9a-f]+", "", fields[2]).split(") ", 1)[-1]
                    toucher = re.sub(r"^\s*[0-9a-f]+\s+", "", toucher).strip()
                    touches[(path, section_at(path, address - start + offset))][toucher[:110]] += 1
                break
    return touches


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    pid = int(sys.argv[1])
    folder = os.path.realpath(sys.argv[2]) + "/"
    total = collections.Counter()
    by_section = collections.defaultdict(collections.Counter)
    with open("/proc/%d/pagemap" % pid, "rb") as pagemap:
        for start, end, permissions, offset, path in mappings(pid):
            pages = resident_pages(pagemap, start, end)
            name = path or "[anonymous]"
            total[name] += sum(pages) * PAGE // 1024
            if not path.startswith(folder):
                continue
            for i, resident in enumerate(pages):
                if resident:
                    section = section_at(path, offset + i * PAGE, PAGE)
                    by_section[path][section + (" (written)" if "w" in permissions else "")] += PAGE // 1024
    print("Resident memory of process %d: %d KB" % (pid, sum(total.values())))
    for name, kb in total.most_common():
        if kb >= 200:
            print("  %7d KB  %s" % (kb, name))
    ours = sum(kb for name, kb in total.items() if name.startswith(folder))
    print("Our files (%s): %d KB" % (folder, ours))
    touches = {}
    if len(sys.argv) > 4:
        os.kill(pid, signal.SIGKILL)
        while os.path.exists("/proc/%s" % sys.argv[4]):
            time.sleep(0.1)
        touches = first_touches(sys.argv[3], folder)
    for path, counts in sorted(by_section.items(), key=lambda item: -sum(item[1].values())):
        print("\n%s: %d KB" % (os.path.relpath(path, folder), sum(counts.values())))
        for section, kb in counts.most_common():
            if kb < 16:
                continue
            touched = touches.get((path, section.replace(" (written)", "")), collections.Counter())
            print("  %6d KB  %s%s" % (kb, section, " (%d first touches)" % sum(touched.values()) if touches else ""))
            for toucher, n in touched.most_common(6):
                print("             %3d x %s" % (n, toucher))


if __name__ == "__main__":
    main()
