#!/usr/bin/env python3
"""Draws the Raptorix plug-in's icon, res/Raptorix/bitmap/3001.png: a 16 by 16 picture on the mask
colour red (transparent in the icon list), a dark teal "R" on a lighter rounded square."""
import os
import struct
import zlib

RED, BACK, EDGE, MARK = (255, 0, 0), (64, 170, 160), (20, 90, 85), (255, 255, 255)

# The letter, 8 columns by 10 rows, placed at column 4, row 3.
LETTER = [
    "111110..",
    "11..111.",
    "11...11.",
    "11...11.",
    "11..111.",
    "111110..",
    "11.111..",
    "11..111.",
    "11...111",
    "11....11",
]


def pixel(x, y):
    # A square with its corners cut.
    if x in (0, 15) and y in (0, 1, 14, 15) or y in (0, 15) and x in (0, 1, 14, 15):
        return RED
    if x in (0, 15) or y in (0, 15):
        return EDGE
    lx, ly = x - 4, y - 3
    if 0 <= ly < len(LETTER) and 0 <= lx < 8 and LETTER[ly][lx] == "1":
        return MARK
    return BACK


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(16)) for y in range(16))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 2, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "res/Raptorix/bitmap/3001.png"), "wb") as out:
    out.write(png)
