#!/usr/bin/env python3
"""Draws the fixture plug-in's icon, res/Fixture/bitmap/11010.png: a 16 by 16 picture on the
mask colour red (transparent in the icon list), a blue square with a white "F"."""
import os
import struct
import zlib

RED, BLUE, WHITE = (255, 0, 0), (32, 80, 160), (255, 255, 255)


def pixel(x, y):
    if not (2 <= x <= 13 and 2 <= y <= 13):
        return RED
    if 5 <= x <= 6 and 4 <= y <= 11 or 5 <= x <= 11 and 4 <= y <= 5 or 5 <= x <= 9 and 7 <= y <= 8:
        return WHITE
    return BLUE


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(16)) for y in range(16))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 2, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "res/Fixture/bitmap/11010.png"), "wb") as out:
    out.write(png)
