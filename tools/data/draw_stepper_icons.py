#!/usr/bin/env python3
"""Draws the debugger's pictures with the shapes of draw_icons.py; only the standard library:
bitmap 4000, the strip of 13 images (16x16 side by side, RGB(192, 192, 192) transparent):
0 debug, 1 step into, 2 step over, 3 stop debug, 4 breakpoint, 5 clear all breakpoints,
6 current line, 7 frame line, 8 break request, 9 stop request, 10 debug URL, 11 debug home URL,
12 not used (left empty).

    tools/data/draw_stepper_icons.py Stepper/res/Stepper
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_icons  # noqa: E402
from draw_icons import Icon, MASK, SIZE  # noqa: E402

GREEN = (32, 144, 48)
RED = (200, 32, 32)
BLUE = (32, 80, 200)
DARK = (40, 40, 48)


def dark(colour):
    return tuple(v // 2 for v in colour)


def play(icon, colour, x0=4):
    # A triangle pointing right.
    for y in range(2, 14):
        half = 6 - abs(y - 7.5)
        for x in range(x0, x0 + int(half * 1.4) + 1):
            icon.put(x, y, colour)


def arrow(icon, colour):
    # The margin's arrow: a shaft and a head pointing right, with a dark edge.
    for y in range(6, 10):
        for x in range(1, 8):
            icon.put(x, y, colour)
    for y in range(2, 14):
        reach = 8 + (6 - abs(y - 7.5))
        for x in range(8, int(reach) + 1):
            icon.put(x, y, colour)
    for y in range(SIZE):
        for x in range(SIZE):
            if icon.px[y][x] == colour:
                edge = any(not (0 <= x + dx < SIZE and 0 <= y + dy < SIZE) or
                           icon.px[y + dy][x + dx] == MASK for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                if edge:
                    icon.put(x, y, dark(colour))


def ball(icon, colour):
    icon.circle(7.5, 7.5, 6, colour, dark(colour))


def text_lines(icon):
    for y in (3, 7, 11):
        for x in range(1, 7):
            icon.put(x, y, DARK)


def image(n):
    icon = Icon()
    if n == 0:
        play(icon, GREEN)
    elif n == 1:
        text_lines(icon)
        icon.letter('>', 8, 3, BLUE)
        for y in range(9, 14):
            icon.put(12, y, BLUE)
    elif n == 2:
        text_lines(icon)
        for x in range(4, 12):
            icon.put(x, 1, BLUE)
        for y in range(1, 9):
            icon.put(12, y, BLUE)
        icon.letter('<', 8, 9, BLUE, 1)
    elif n == 3:
        icon.rect(3, 3, 12, 12, RED, dark(RED))
    elif n == 4:
        ball(icon, RED)
    elif n == 5:
        ball(icon, RED)
        for i in range(2, 14):
            icon.put(i, i, DARK)
            icon.put(i + 1, i, DARK)
            icon.put(15 - i, i, DARK)
            icon.put(14 - i, i, DARK)
    elif n == 6:
        arrow(icon, GREEN)
    elif n == 7:
        arrow(icon, BLUE)
    elif n == 8:
        icon.rect(3, 2, 6, 13, BLUE, dark(BLUE))
        icon.rect(9, 2, 12, 13, BLUE, dark(BLUE))
    elif n == 9:
        icon.circle(7.5, 7.5, 7, RED, dark(RED))
        icon.rect(5, 5, 10, 10, (255, 255, 255))
    elif n == 10:
        play(icon, GREEN, 8)
        icon.letter('U', 0, 3, BLUE)
    elif n == 11:
        play(icon, GREEN, 8)
        icon.letter('H', 0, 3, BLUE)
    return icon


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    icons = [image(n) for n in range(13)]
    rows = []
    for y in range(SIZE):
        row = bytearray([0])
        for icon in icons:
            for x in range(SIZE):
                row.extend(icon.px[y][x])
        rows.append(bytes(row))
    with open(f"{folder}/bitmap/4000.png", "wb") as out:
        out.write(draw_icons.png(len(icons) * SIZE, b"".join(rows)))


if __name__ == "__main__":
    main()
