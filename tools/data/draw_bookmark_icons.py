#!/usr/bin/env python3
"""Draws the editor's bookmark icon strips (16x16 icons side by side) as PNG files:
bitmap 3007, the named bookmarks 0 to 9 and a plain bookmark (11 icons, background
RGB(192, 192, 192)), and bitmap 3006, the bookmark tools: bookmark, next, previous,
delete, jump, rename and document page (7 icons, background RGB(0, 255, 0)). The
background is the colour the image lists treat as transparent. Only the standard
library is used (draw_icons.py writes the PNG stream).

    tools/data/draw_bookmark_icons.py Editor/res/Editor/bitmap
"""
import os
import sys

# The PNG writer of the program's other icon strips.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from draw_icons import png  # noqa: E402

SIZE = 16
GREY = (192, 192, 192)
GREEN = (0, 255, 0)
RIBBON = (40, 96, 200)
RIBBON_EDGE = (20, 50, 120)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)

# 3x5 digits, drawn twice as large on the ribbon.
DIGITS = {
    '0': ["###", "#.#", "#.#", "#.#", "###"],
    '1': [".#.", "##.", ".#.", ".#.", "###"],
    '2': ["###", "..#", "###", "#..", "###"],
    '3': ["###", "..#", ".##", "..#", "###"],
    '4': ["#.#", "#.#", "###", "..#", "..#"],
    '5': ["###", "#..", "###", "..#", "###"],
    '6': ["###", "#..", "###", "#.#", "###"],
    '7': ["###", "..#", ".#.", ".#.", ".#."],
    '8': ["###", "#.#", "###", "#.#", "###"],
    '9': ["###", "#.#", "###", "..#", "###"],
}


class Icon:
    def __init__(self, back):
        self.px = [[back] * SIZE for _ in range(SIZE)]

    def put(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill, edge=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = x in (x0, x1) or y in (y0, y1)
                self.put(x, y, edge if edge and border else fill)

    def ribbon(self):
        # A bookmark ribbon with a notch cut into its lower end.
        self.rect(3, 0, 12, 15, RIBBON, RIBBON_EDGE)
        for i in range(4):
            for x in range(7 - i, 9 + i):
                self.put(x, 12 + i, None)
        for y in range(12, 16):
            for x in range(3, 13):
                if self.px[y][x] is None:
                    self.px[y][x] = self.back

    def digit(self, ch):
        for row, line in enumerate(DIGITS[ch]):
            for col, mark in enumerate(line):
                if mark == '#':
                    for dy in range(2):
                        for dx in range(2):
                            self.put(5 + col * 2 + dx, 1 + row * 2 + dy, WHITE)

    def arrow(self, down, colour):
        # A vertical arrow: shaft and head.
        for y in range(2, 10):
            self.rect(7, y if down else 15 - y, 8, y if down else 15 - y, colour)
        for i in range(5):
            y = 10 + i if down else 5 - i
            for x in range(3 + i, 13 - i):
                self.put(x, y, colour)

    def cross(self, colour):
        for i in range(2, 14):
            for d in range(2):
                self.put(i + d, i, colour)
                self.put(15 - i - d, i, colour)

    def jump(self, colour):
        self.rect(1, 7, 9, 8, colour)
        for i in range(6):
            for y in range(2 + i, 14 - i):
                self.put(9 + i, y, colour)

    def pencil(self):
        for i in range(11):
            for d in range(-1, 2):
                self.put(3 + i + d, 12 - i, (230, 180, 40))
        for d in range(2):
            self.put(2 + d, 13, BLACK)
            self.put(2, 13 - d, BLACK)

    def page(self):
        self.rect(3, 1, 12, 14, WHITE, BLACK)
        for x in range(9, 13):
            self.put(x, 1, self.back)
        for i in range(4):
            self.put(9 + i, 1 + i, BLACK)
            self.put(9, 1 + i, BLACK)
        for y in (6, 8, 10, 12):
            self.rect(5, y, 10, y, (120, 120, 120))


def make(back):
    icon = Icon(back)
    icon.back = back
    return icon


def numbered():
    icons = []
    for ch in "0123456789":
        icon = make(GREY)
        icon.ribbon()
        icon.digit(ch)
        icons.append(icon)
    plain = make(GREY)
    plain.ribbon()
    icons.append(plain)
    return icons


def tools():
    bookmark = make(GREEN)
    bookmark.ribbon()
    following = make(GREEN)
    following.arrow(True, RIBBON)
    previous = make(GREEN)
    previous.arrow(False, RIBBON)
    delete = make(GREEN)
    delete.cross((200, 30, 30))
    jump = make(GREEN)
    jump.jump((30, 140, 40))
    rename = make(GREEN)
    rename.pencil()
    page = make(GREEN)
    page.page()
    return [bookmark, following, previous, delete, jump, rename, page]


def encode(icons):
    rows = []
    for y in range(SIZE):
        row = bytearray([0])  # filter: none
        for icon in icons:
            for x in range(SIZE):
                row.extend(icon.px[y][x])
        rows.append(bytes(row))
    return png(len(icons) * SIZE, b"".join(rows))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "Editor/res/Editor/bitmap"
    os.makedirs(folder, exist_ok=True)
    for number, icons in ((3007, numbered()), (3006, tools())):
        with open(os.path.join(folder, "%d.png" % number), "wb") as f:
            f.write(encode(icons))


if __name__ == "__main__":
    main()
