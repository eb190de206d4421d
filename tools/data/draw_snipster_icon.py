#!/usr/bin/env python3
"""Draws the snippets' picture with the shapes of draw_icons.py; only the standard library:
bitmap 11002, the icon of every snippet entry in the completion list (one 16x16 image, white
RGB(255, 255, 255) transparent): a speech bubble with three lines of text.

    tools/data/draw_snipster_icon.py Snipster/res/Snipster
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_icons  # noqa: E402
from draw_icons import Icon, SIZE  # noqa: E402

TRANSPARENT = (255, 255, 255)
BUBBLE = (255, 244, 196)
EDGE = (96, 80, 24)
TEXT = (40, 72, 160)


def snippet_icon():
    icon = Icon()
    icon.px = [[TRANSPARENT] * SIZE for _ in range(SIZE)]
    icon.rect(0, 1, 15, 11, BUBBLE, EDGE)
    # Its tail, down and to the left under the bubble.
    for i, x in enumerate((3, 4, 5)):
        icon.put(x, 12 + (2 - i), EDGE)
    icon.put(4, 12, BUBBLE)
    icon.put(3, 12, EDGE)
    icon.put(3, 13, EDGE)
    # Three lines of text of different lengths.
    for y, x1 in ((4, 12), (6, 10), (8, 11)):
        for x in range(3, x1 + 1):
            icon.put(x, y, TEXT)
    return icon


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(f"{folder}/bitmap", exist_ok=True)
    draw_icons.write_icon(f"{folder}/bitmap/11002.png", snippet_icon())


if __name__ == "__main__":
    main()
