#!/usr/bin/env python3
"""Draws the project manager's pictures with the shapes and letters of draw_icons.py; only the
standard library:
bitmap 2001, the seven project command images (create, open, properties, reload, upload,
download, collapse all; 16x16 side by side, RGB(192, 192, 192) transparent), icon 2005, the
project icon, bitmap 2014, the 225x89 picture of the built-in project type, and bitmap 2016, the
five images of the project tree's menus (save, open, remove, rename, new folder), and bitmap
2021, the check boxes of the upload and download tree (16x16 side by side, white transparent:
0 none, 1 unticked, 2 ticked, 3 partly ticked).

    tools/data/draw_projectory_icons.py Projectory/res/Projectory
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_icons  # noqa: E402

COMMANDS = [('folder', '+'), ('folder', None), ('square', 'P'), ('circle', 'R'), ('diamond', 'U'),
            ('diamond', 'D'), ('square', '-')]
TREE_MENU = [('square', 'S'), ('folder', 'O'), ('circle', 'X'), ('square', 'I'), ('folder', '+')]


def type_picture():
    # A pale panel with the project icon drawn large (scaled 4 times) and a frame.
    width, height = 225, 89
    icon = draw_icons.shaped('folder', draw_icons.COLOURS[0], 'P')
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            colour = (236, 242, 250)
            if x in (0, width - 1) or y in (0, height - 1):
                colour = (96, 112, 144)
            ix, iy = (x - 80) // 4, (y - 12) // 4
            if 0 <= ix < 16 and 0 <= iy < 16 and x >= 80 and y >= 12:
                px = icon.px[iy][ix]
                if px != draw_icons.MASK:
                    colour = px
            row.extend(colour)
        rows.append(bytes(row))
    return width, height, b"".join(rows)


def check_boxes():
    # White is the transparent colour, so the box's inside is a white just off it.
    white, inside, frame, tick = (255, 255, 255), (252, 252, 252), (72, 72, 80), (16, 16, 24)
    ticks = {(4, 8), (5, 9), (6, 10), (7, 9), (8, 8), (9, 7), (10, 6), (11, 5)}

    def pixel(state, x, y):
        if state == 0 or not (2 <= x <= 14 and 2 <= y <= 14):
            return white
        if x in (2, 14) or y in (2, 14):
            return frame
        if state == 2 and ((x, y) in ticks or (x, y - 1) in ticks or (x, y + 1) in ticks):
            return tick
        if state == 3 and 5 <= x <= 11 and 5 <= y <= 11:
            return (0, 64, 160)
        return inside
    rows = []
    for y in range(16):
        row = bytearray([0])
        for state in range(4):
            for x in range(16):
                row.extend(pixel(state, x, y))
        rows.append(bytes(row))
    return 64, b"".join(rows)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    width, raw = draw_icons.strip(COMMANDS)
    with open(f"{folder}/bitmap/2001.png", "wb") as out:
        out.write(draw_icons.png(width, raw))
    width, raw = draw_icons.strip([('folder', 'P')])
    with open(f"{folder}/icon/2005.png", "wb") as out:
        out.write(draw_icons.png(width, raw))
    width, raw = draw_icons.strip(TREE_MENU)
    with open(f"{folder}/bitmap/2016.png", "wb") as out:
        out.write(draw_icons.png(width, raw))
    with open(f"{folder}/bitmap/2021.png", "wb") as out:
        width, raw = check_boxes()
        out.write(draw_icons.png(width, raw))
    with open(f"{folder}/bitmap/2014.png", "wb") as out:
        width, height, raw = type_picture()
        out.write(draw_icons.png(width, raw, height))


if __name__ == "__main__":
    main()
