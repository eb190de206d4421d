#!/usr/bin/env python3
"""Draws the Brisk plug-in's pictures on the mask colour RGB(192, 192, 192): res/Brisk/bitmap/1001.png,
the 16 by 16 icon, a forward-leaning lightning bolt in amber with a dark edge; 1002.png, the
project picture, 32 by 32, the same bolt on a blue folder."""
import os
import struct
import zlib

MASK = (192, 192, 192)
AMBER = (240, 170, 20)
EDGE = (120, 70, 0)
BLUE = (50, 100, 170)


def bolt(x, y, size):
    # Two slanted strokes: the upper from the top right towards the middle left, the lower from
    # the middle right down to the bottom left; each pixel in a stroke when near its line.
    s = size / 16.0
    u, v = x / s, y / s
    if 1 <= v <= 8 and abs((12 - (v - 1) * 0.75) - u) <= 2.2:
        return EDGE if abs((12 - (v - 1) * 0.75) - u) > 1.4 else AMBER
    if 7 <= v <= 15 and abs((11 - (v - 7) * 0.9) - u) <= 2.2:
        return EDGE if abs((11 - (v - 7) * 0.9) - u) > 1.4 else AMBER
    return None


def icon(x, y):
    return bolt(x, y, 16) or MASK


def project(x, y):
    b = bolt(x, y, 32)
    if b:
        return b
    if 4 <= y <= 28 and 1 <= x <= 30 and not (y < 8 and x > 14):
        return BLUE
    return MASK


def png(path, width, height, pixel):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(data)


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "res/Brisk/bitmap")
os.makedirs(here, exist_ok=True)
png(os.path.join(here, "1001.png"), 16, 16, icon)
png(os.path.join(here, "1002.png"), 32, 32, project)
