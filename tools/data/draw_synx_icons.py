#!/usr/bin/env python3
"""Draws the parser library's two picture strips (16x16 images side by side):
bitmap 10, the file-type icons (7, masked with RGB(255, 0, 0)), and bitmap 11,
the region images (23, masked with white). Uses the shapes and letters of
draw_icons.py; only the standard library.

    tools/data/draw_synx_icons.py Synx/res/Synx/bitmap
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_icons  # noqa: E402

# File types by index: 0 text, 1 PHP, 2 HTML, 3 XML, 4 JavaScript, 5 CSS/LESS/SCSS, 6 XSL.
FILE_TYPES = [('document', 'T'), ('document', 'P'), ('document', 'H'), ('document', 'X'),
              ('document', 'J'), ('document', 'C'), ('document', 'S')]
# Region images by index (3, 4, 7, 8, 16, 18, 21 and 22 are spare): tags, attributes, values,
# keywords, functions, variables, classes, blocks, links, selectors, special symbols.
REGIONS = [('diamond', 'T'), ('circle', 'A'), ('circle', 'V'), ('square', 'Q'), ('square', 'R'),
           ('circle', 'F'), ('diamond', 'K'), ('square', 'U'), ('square', 'W'), ('diamond', 'E'),
           ('circle', 'F'), ('circle', 'V'), ('circle', 'G'), ('square', 'C'), ('square', 'B'),
           ('square', 'I'), ('square', 'Y'), ('diamond', 'L'), ('square', 'Z'), ('diamond', 'S'),
           ('circle', '#'), ('square', 'O'), ('square', 'D')]

SENTINEL = (1, 2, 3)


def draw(specs, mask):
    # Drawn on a sentinel background; where the mask colour itself occurs in a picture it is
    # nudged, so that only the background turns transparent.
    draw_icons.MASK = SENTINEL
    width, raw = draw_icons.strip(specs)
    out = bytearray()
    row_bytes = 1 + width * 3
    nudged = tuple(max(0, v - 5) if v > 127 else v + 5 for v in mask)
    for y in range(draw_icons.SIZE):
        row = raw[y * row_bytes:(y + 1) * row_bytes]
        out.append(row[0])
        for x in range(width):
            px = tuple(row[1 + 3 * x:4 + 3 * x])
            out.extend(mask if px == SENTINEL else nudged if px == mask else px)
    return width, bytes(out)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for number, specs, mask in ((10, FILE_TYPES, (255, 0, 0)), (11, REGIONS, (255, 255, 255))):
        width, raw = draw(specs, mask)
        with open(f"{folder}/{number}.png", "wb") as out:
            out.write(draw_icons.png(width, raw))


if __name__ == "__main__":
    main()
