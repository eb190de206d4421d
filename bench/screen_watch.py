#!/usr/bin/python3
"""Watches a virtual screen until a program shows its file coloured (bench/open-large.sh).

Started right after the program, with its process id: reads the screen (xwd) again and again and
counts the coloured pixels (red, green and blue apart by more than 60) inside the program's
window; once the count passes the threshold the window is taken as shown and coloured. A dialog
of the program that comes first (the question before a long file) is answered with Enter, and
the time it stood on the screen is reported apart, so that it can be left out.

Prints one line: "<ms to coloured> <ms the dialog stood> <resident kB then> <coloured pixels> <ms
when the dialog was answered, 0 without one>",
or "timeout ..." after the time limit. With --settle it waits for the window, then that long, and
prints "<coloured pixels> <resident kB>" (to find the count of a fully coloured window). Needs python3-numpy, xwd and xdotool.
"""
import argparse
import os
import struct
import subprocess
import sys
import time

import numpy


def grab(display):
    """The screen as an array of height x width x 3 (red, green, blue)."""
    # xwd can fail with BadWindow when a window goes while it reads the screen (a dialog closing,
    # a program starting): a read a moment later is as good, and the watcher must not end there,
    # or the run waits for it for ever.
    for attempt in range(20):
        result = subprocess.run(["xwd", "-root", "-silent", "-display", display],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if result.returncode == 0 and len(result.stdout) >= 100:
            break
        time.sleep(0.05)
    else:
        raise SystemExit("xwd could not read the screen of %s" % display)
    data = result.stdout
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    bits, bytes_per_line, ncolors = header[11], header[12], header[19]
    byte_order = header[7]
    offset = header_size + ncolors * 12
    if bits not in (24, 32):
        raise SystemExit("%d bits a pixel are not supported" % bits)
    size = bits // 8
    pixels = numpy.frombuffer(data, dtype=numpy.uint8, count=height * bytes_per_line, offset=offset)
    pixels = pixels.reshape(height, bytes_per_line)[:, : width * size].reshape(height, width, size)
    # LSBFirst (0): bytes are blue, green, red(, unused).
    return pixels[:, :, 2::-1] if byte_order == 0 else pixels[:, :, size - 3:size]


def windows_of(display, pid):
    """The visible windows of the screen: (id, x, y, width, height), largest first."""
    env = dict(os.environ, DISPLAY=display)
    # Every visible window of the screen, which holds only this program: a dialog does not
    # always carry the process id of its program.
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
    result = []
    for wid in found:
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], env=env,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        try:
            w, h = int(values["WIDTH"]), int(values["HEIGHT"])
            if w > 1 and h > 1:
                result.append((wid, int(values["X"]), int(values["Y"]), w, h))
        except KeyError:
            pass
    return sorted(result, key=lambda r: -r[3] * r[4])


def coloured_pixels(screen, window):
    _, x, y, w, h = window
    part = screen[max(y, 0): y + h, max(x, 0): x + w].astype(numpy.int16)
    spread = part.max(axis=2) - part.min(axis=2)
    return int((spread > 60).sum())


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--display", required=True)
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--start", type=float, required=True, help="the program's start (epoch seconds)")
    parser.add_argument("--threshold", type=int, default=0, help="coloured pixels that mean coloured")
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--after-dialog", action="store_true",
                        help="the program asks first: the window counts only once that is answered")
    parser.add_argument("--shot", help="where to save the screen as it was when taken as coloured (.npy)")
    parser.add_argument("--settle", type=float, default=0,
                        help="instead: wait for the window, then this many seconds, and print its count")
    args = parser.parse_args()
    env = dict(os.environ, DISPLAY=args.display)
    dialog_ms = 0.0
    answered_at = 0.0
    answered = set()
    while True:
        now = time.time()
        if now - args.start > args.timeout:
            print("timeout %.0f 0 %d 0" % ((now - args.start) * 1000, resident_kb(args.pid)))
            return 1
        try:
            os.kill(args.pid, 0)
        except OSError:
            print("ended")
            return 1
        windows = windows_of(args.display, args.pid)
        if len(windows) > 1:
            # A dialog over the main window: the question before a long file.
            dialog = windows[-1]
            if dialog[0] not in answered:
                shown = time.time()
                # Through the keyboard as a user presses it (a key sent to one window can leave
                # the key down for the server when that window goes at once).
                subprocess.run(["xdotool", "windowactivate", "--sync", dialog[0], "key", "Return"], env=env,
                               stderr=subprocess.DEVNULL)
                answered.add(dialog[0])
                answered_at = time.time()
                dialog_ms += (time.time() - shown) * 1000
                # The dialog stood since it was last seen absent, at most one pass earlier.
                dialog_ms += (shown - now) * 1000
            continue
        if windows and args.settle > 0:
            time.sleep(args.settle)
            windows = windows_of(args.display, args.pid)
            print("%d %d" % (coloured_pixels(grab(args.display), windows[0]), resident_kb(args.pid)))
            return 0
        if windows and (answered or not args.after_dialog):
            screen = grab(args.display)
            count = coloured_pixels(screen, windows[0])
            if count >= args.threshold:
                if args.shot:
                    numpy.save(args.shot, screen)
                done = time.time()
                print("%.0f %.0f %d %d %.0f" % ((done - args.start) * 1000, dialog_ms, resident_kb(args.pid), count,
                                              (answered_at - args.start) * 1000 if answered_at else 0))
                return 0
        time.sleep(0.01)


if __name__ == "__main__":
    sys.exit(main())
