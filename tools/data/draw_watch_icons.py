#!/usr/bin/env python3
"""Draws the Watch window's "Delete" and "Paste" pictures (bitmaps 4051 and 4052 of the
debugger module; "Copy" shares the Locals window's 4050): a red cross, and a clipboard with a
page on it, 16x16 on white, the colour their image list treats as transparent. Only the standard
library is used (draw_icons.py writes the PNG stream).

    tools/data/draw_watch_icons.py Stepper/Components/Watch/res/Stepper/bitmap
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_icons import png  # noqa: E402

SIZE = 16
WHITE = (255, 255, 255)
RED = (200, 30, 30)
DARK_RED = (140, 20, 20)
EDGE = (40, 60, 120)
PAGE = (236, 240, 248)
LINE = (120, 140, 180)
BOARD = (170, 120, 60)
BOARD_EDGE = (110, 70, 30)
CLIP = (150, 150, 160)


def blank():
    return [[WHITE] * SIZE for _ in range(SIZE)]


def remove():
    pixels = blank()
    # Two strokes two pixels thick, darker at their ends.
    for i in range(3, 13):
        for x in (i, i + 1, 15 - i, 14 - i):
            pixels[i][x] = DARK_RED if i in (3, 12) else RED
    return pixels


def paste():
    pixels = blank()
    for y in range(2, 15):
        for x in range(1, 12):
            edge = x in (1, 11) or y in (2, 14)
            pixels[y][x] = BOARD_EDGE if edge else BOARD
    for y in range(1, 4):
        for x in range(4, 9):
            pixels[y][x] = CLIP
    for y in range(6, 16):
        for x in range(6, 16):
            edge = x in (6, 15) or y in (6, 15)
            pixels[y][x] = EDGE if edge else PAGE
    for y in range(9, 14, 2):
        for x in range(8, 14):
            pixels[y][x] = LINE
    return pixels


def write(folder, name, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(png(SIZE, raw))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    write(folder, "4051.png", remove())
    write(folder, "4052.png", paste())


if __name__ == "__main__":
    main()
