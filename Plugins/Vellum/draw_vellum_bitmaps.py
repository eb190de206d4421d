#!/usr/bin/env python3
"""Draws the Vellum plug-in's pictures: res/Vellum/bitmap/21001.png, the 16 by 16 icon on the mask
colour grey (192, 192, 192), a scroll of parchment with a quill stroke; vellum_strip.png, the 67 by
16 strip of the wizard header; vellum_project.png, the 225 by 89 picture of the project type, the
scroll beside ruled lines on white; 21002.png, the 16 by 16 picture of the preview's "Temlate Files"
button on the mask grey, two sheets of ruled text, one over the other."""
import os
import struct
import zlib

GREY, WHITE = (192, 192, 192), (255, 255, 255)
PARCH, EDGE, INK, TEAL = (240, 222, 170), (150, 110, 50), (40, 30, 90), (20, 120, 130)


def scroll(x, y, size):
    # A sheet with rolled ends at the top and bottom and an ink stroke across it.
    s = size / 16.0
    if not (2 * s <= x < 14 * s and 1 * s <= y < 15 * s):
        return None
    if y < 3 * s or y >= 13 * s:
        return EDGE
    if abs((x - 3 * s) * 0.6 - (y - 4 * s)) < 0.9 * s and x < 12 * s:
        return INK
    if x < 3 * s or x >= 13 * s:
        return EDGE
    return PARCH


def icon(x, y):
    return scroll(x, y, 16) or GREY


def strip(x, y):
    if x < 16:
        return scroll(x, y, 16) or WHITE
    return TEAL if y in (6, 7, 8, 9) and (x - 16) % 8 < 6 else WHITE


def picture(x, y):
    if 8 <= x < 80 and 8 <= y < 80:
        colour = scroll(x - 8, y - 8, 72)
        if colour:
            return colour
    if x >= 92 and 20 <= y < 70 and (y - 20) % 10 < 3:
        return TEAL if (x - 92) < 120 - ((y - 20) // 10) * 14 else WHITE
    return WHITE


def files(x, y):
    # The back sheet up and right of the front one; each a white page with an ink edge and rules.
    for left, top in ((6, 1), (2, 5)):
        if left <= x < left + 9 and top <= y < top + 10:
            if x in (left, left + 8) or y in (top, top + 9):
                return EDGE
            if (y - top) % 2 == 0 and left + 2 <= x < left + 7:
                return TEAL
            return WHITE
    return GREY


def write_png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "res", "Vellum", "bitmap")
    os.makedirs(here, exist_ok=True)
    write_png(os.path.join(here, "21001.png"), 16, 16, icon)
    write_png(os.path.join(here, "21002.png"), 16, 16, files)
    write_png(os.path.join(here, "vellum_strip.png"), 67, 16, strip)
    write_png(os.path.join(here, "vellum_project.png"), 225, 89, picture)
