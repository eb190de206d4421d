#!/usr/bin/env python3
"""Draws the Emberline plug-in's pictures: res/Emberline/bitmap/24003.png, the 16 by 16 icon on
the mask colour grey (192, 192, 192), an ember with a glowing core; and 24004.png, the 225 by 89
picture of the project type, the ember beside bands of warm colour on white."""
import os
import struct
import zlib

GREY, WHITE = (192, 192, 192), (255, 255, 255)
RED, ORANGE, YELLOW, DARK = (200, 40, 20), (240, 120, 20), (255, 210, 60), (110, 20, 10)


def ember(x, y, size):
    # A drop of flame: a circle below, narrowing to a point at the top; a yellow core.
    s = size / 16.0
    cx, cy = 7.5 * s, 10.0 * s
    dx, dy = x - cx, y - cy
    r2 = (5.2 * s) ** 2
    inside = dx * dx + dy * dy <= r2 or (y < cy and abs(dx) <= (y - 1.0 * s) * 0.55)
    if not inside or y < 1 * s:
        return None
    if dx * dx + dy * dy <= (2.2 * s) ** 2:
        return YELLOW
    if dx * dx + dy * dy > (4.2 * s) ** 2 and y >= cy:
        return DARK
    return ORANGE if y > cy - 2 * s else RED


def icon(x, y):
    return ember(x, y, 16) or GREY


def picture(x, y):
    if 8 <= x < 80 and 8 <= y < 80:
        colour = ember(x - 8, y - 8, 72)
        if colour:
            return colour
    if x >= 92 and 20 <= y < 70:
        band = (y - 20) // 10
        return [RED, ORANGE, YELLOW, ORANGE, RED][band] if (x - 92) < 120 - band * 12 else WHITE
    return WHITE


def png(path, width, height, pixel):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(data)


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "res/Emberline/bitmap")
png(os.path.join(here, "24003.png"), 16, 16, icon)
png(os.path.join(here, "24004.png"), 225, 89, picture)
