#!/usr/bin/env python3
"""Draws the code analyzer's picture with the shapes of draw_icons.py; only the standard library:
bitmap 6000, the error icon (one 16x16 image, RGB(192, 192, 192) transparent): a red disc with a
dark rim and a white exclamation mark, the mark the debugger's margin shows on a line with an
error.

    tools/data/draw_inspecta_icons.py Inspecta/res/Inspecta
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_icons  # noqa: E402
from draw_icons import Icon, WHITE  # noqa: E402

RED = (208, 32, 32)
RIM = (120, 16, 16)


def error_icon():
    icon = Icon()
    icon.circle(7.5, 7.5, 7.5, RED, RIM)
    # The mark: a bar of two columns and a dot below it.
    for y in range(3, 10):
        icon.put(7, y, WHITE)
        icon.put(8, y, WHITE)
    for y in (11, 12):
        icon.put(7, y, WHITE)
        icon.put(8, y, WHITE)
    return icon


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(f"{folder}/bitmap", exist_ok=True)
    draw_icons.write_icon(f"{folder}/bitmap/6000.png", error_icon())


if __name__ == "__main__":
    main()
