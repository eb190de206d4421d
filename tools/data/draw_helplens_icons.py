#!/usr/bin/env python3
"""Draws the help pane's item pictures with the standard library only: bitmap 40000, four 16x16
images side by side, white transparent: 0 a help page, 1 a closed book (a group folded), 2 the
help page selected, 3 an open book (a group unfolded).

    tools/data/draw_helplens_icons.py HelpLens/res/HelpLens
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_icons  # noqa: E402

WHITE = (255, 255, 255)
PAPER = (250, 250, 246)
EDGE = (72, 72, 80)
TEXT = (120, 120, 128)
BLUE = (0, 64, 160)
COVER = (32, 96, 176)
SPINE = (16, 48, 112)


def page(x, y, selected):
    # A sheet with a folded corner and lines of text.
    if not (3 <= x <= 12 and 1 <= y <= 14):
        return WHITE
    if x >= 10 and y <= 3 and x - 10 + (3 - y) > 2:
        return WHITE
    if x in (3, 12) or y in (1, 14) or (x >= 10 and y == 3) or (x == 10 and y <= 3):
        return EDGE
    if 5 <= x <= 10 and y in (5, 7, 9, 11):
        return BLUE if selected else TEXT
    return PAPER


def closed_book(x, y):
    if not (3 <= x <= 12 and 1 <= y <= 14):
        return WHITE
    if x in (3, 4):
        return SPINE
    if x == 12 or y in (1, 14):
        return EDGE
    if y == 13:
        return PAPER
    if 6 <= x <= 10 and y in (4, 5):
        return WHITE
    return COVER


def open_book(x, y):
    # Two pages spread from the spine in the middle, the cover showing below.
    if not (0 <= x <= 15 and 3 <= y <= 13):
        return WHITE
    if y == 13 or x in (0, 15):
        return COVER
    if x in (7, 8):
        return SPINE
    if y == 3 or y == 12:
        return EDGE
    if y in (5, 7, 9) and (2 <= x <= 5 or 10 <= x <= 13):
        return TEXT
    return PAPER


def strip():
    draws = [lambda x, y: page(x, y, False), closed_book, lambda x, y: page(x, y, True), open_book]
    rows = []
    for y in range(16):
        row = bytearray([0])
        for draw in draws:
            for x in range(16):
                row.extend(draw(x, y))
        rows.append(bytes(row))
    return 64, b"".join(rows)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(f"{folder}/bitmap", exist_ok=True)
    width, raw = strip()
    with open(f"{folder}/bitmap/40000.png", "wb") as out:
        out.write(draw_icons.png(width, raw))


if __name__ == "__main__":
    main()
