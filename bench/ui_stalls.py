#!/usr/bin/python3
"""How long a program's user-interface thread stayed away from its event loop (bench/open-large.sh).

Reads what `strace -ttt -T -e trace=poll,ppoll -p PID` wrote about the program's main thread: the
loop waits in poll; the time from the end of one poll to the start of the next is work done
without the loop running, in which the window neither repaints nor answers. Long work that lets
the windows catch up midway (a parse, a layout in slices) polls at each catch-up, so it counts only
between two of them.

Prints one line, "<longest ms> <count over 100 ms>", then each stall over 100 ms as
"<ms from --start> <ms>". Only stalls that end after --since (epoch seconds) count.
"""
import argparse
import re


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("trace")
    parser.add_argument("--start", type=float, required=True, help="the program's start (epoch seconds)")
    parser.add_argument("--since", type=float, default=0, help="count stalls ending after this (epoch seconds)")
    args = parser.parse_args()
    calls = []
    with open(args.trace) as trace:
        for line in trace:
            fields = line.split(None, 1)
            if len(fields) < 2 or not re.match(r"p?poll\(", fields[1]):
                continue
            duration = re.search(r"<(\d+\.\d+)>\s*$", line)
            calls.append((float(fields[0]), float(duration.group(1)) if duration else 0.0))
    stalls = []
    for (at, took), (following, _) in zip(calls, calls[1:]):
        ended = at + took
        if following > args.since and following - ended > 0.1:
            stalls.append((ended, following - ended))
    longest = max([s for _, s in stalls] + [0.0])
    if not stalls and calls:
        # None over 100 ms: the longest of the shorter ones.
        longest = max([b - (a + t) for (a, t), (b, _) in zip(calls, calls[1:]) if b > args.since] + [0.0])
    print("%.0f %d" % (longest * 1000, len(stalls)))
    for ended, stall in stalls:
        print("%.0f %.0f" % ((ended - args.start) * 1000, stall * 1000))


if __name__ == "__main__":
    main()
