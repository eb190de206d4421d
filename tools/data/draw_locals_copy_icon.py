#!/usr/bin/env python3
"""Draws the Locals window's copy picture (bitmap 4050 of the debugger module): two
overlapping pages, 16x16, on white, the colour its image list treats as transparent. Only the
standard library is used (draw_icons.py writes the PNG stream).

    tools/data/draw_locals_copy_icon.py Stepper/Components/Locals/res/Stepper/bitmap
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_icons import png  # noqa: E402

SIZE = 16
WHITE = (255, 255, 255)
EDGE = (40, 60, 120)
PAGE = (236, 240, 248)
LINE = (120, 140, 180)


def draw():
    pixels = [[WHITE] * SIZE for _ in range(SIZE)]

    def page(left, top, right, bottom):
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                edge = x in (left, right) or y in (top, bottom)
                pixels[y][x] = EDGE if edge else PAGE
        for y in range(top + 3, bottom - 1, 2):
            for x in range(left + 2, right - 1):
                pixels[y][x] = LINE

    page(1, 1, 9, 11)
    page(6, 4, 14, 14)
    return pixels


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    pixels = draw()
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)
    with open(os.path.join(folder, "4050.png"), "wb") as f:
        f.write(png(SIZE, raw))


if __name__ == "__main__":
    main()
