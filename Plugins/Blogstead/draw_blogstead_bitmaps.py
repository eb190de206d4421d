#!/usr/bin/env python3
"""Draws the Blogstead plug-in's pictures into res/Blogstead/bitmap/: 19002.png, the 16 by 16 icon on
the mask colour grey (192, 192, 192), an open notebook with a pen line; 19000.png, the same notebook
on white for the completion entries; 19001.png, the 225 by 89 picture of the project type, the
notebook beside a column of post lines."""
import os
import struct
import zlib

GREY, WHITE = (192, 192, 192), (255, 255, 255)
PAGE, COVER, INK, GREEN = (250, 246, 232), (150, 60, 40), (30, 40, 80), (60, 130, 70)


def notebook(x, y, size):
    # Two pages in a cover, a fold down the middle and a written line on each page.
    s = size / 16.0
    if not (1 * s <= x < 15 * s and 2 * s <= y < 14 * s):
        return None
    if x < 2 * s or x >= 14 * s or y >= 13 * s:
        return COVER
    if 7.5 * s <= x < 8.5 * s:
        return COVER
    if y < 3 * s:
        return COVER
    if (5 * s <= y < 6 * s or 8 * s <= y < 9 * s) and (3 * s <= x < 7 * s or 9 * s <= x < 13 * s):
        return INK
    return PAGE


def icon(x, y):
    return notebook(x, y, 16) or GREY


def item_icon(x, y):
    return notebook(x, y, 16) or WHITE


def picture(x, y):
    if 8 <= x < 80 and 8 <= y < 80:
        colour = notebook(x - 8, y - 8, 72)
        if colour:
            return colour
    if x >= 92 and 16 <= y < 76 and (y - 16) % 12 < 3:
        return GREEN if (x - 92) < 124 - ((y - 16) // 12) * 16 else WHITE
    return WHITE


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
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "res", "Blogstead", "bitmap")
    os.makedirs(here, exist_ok=True)
    write_png(os.path.join(here, "19002.png"), 16, 16, icon)
    write_png(os.path.join(here, "19000.png"), 16, 16, item_icon)
    write_png(os.path.join(here, "19001.png"), 225, 89, picture)
