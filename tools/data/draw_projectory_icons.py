#!/usr/bin/env python3
"""Draws the project manager's pictures with the shapes and letters of draw_icons.py; only the
standard library:
bitmap 2001, the seven project command images (create, open, properties, reload, upload,
download, collapse all; 16x16 side by side, RGB(192, 192, 192) transparent), icon 2005, the
project icon, bitmap 2014, the 225x89 picture of the built-in project type, and bitmap 2016, the
five images of the project tree's menus (save, open, remove, rename, new folder).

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
    with open(f"{folder}/bitmap/2014.png", "wb") as out:
        width, height, raw = type_picture()
        out.write(draw_icons.png(width, raw, height))


if __name__ == "__main__":
    main()
