#!/usr/bin/env python3
"""Draws the MySQL plug-in's pictures; only the standard library (the PNG writer of draw_icons.py).
Each command image is a 16x16 bitmap on its own mask colour (the colour the image list makes
transparent): 11001 add connection, 11002 connect, 11003 disconnect, 11004 remove (white),
11005 refresh, 11006 properties, 11007 modify, 11008 copy (black), 11009 add host, 11010 add
table (orange, RGB(255, 128, 64)), 11011 export database, 11012 export data, 11013 SQL file
(white); 11045, the plug-in's own picture (a database drum, white); 1003, the seven pictures
of tables and fields side by side on black (the tree's nodes, the structure list's rows, the
export wizard's lists): a table grid with a drum, a grid with a highlighted column (a field), a
yellow drum (connected), a grey drum (not connected), a monitor (a host), a monitor with a plus,
a drum with an arrow; 11046, the same seven greyed (the export wizard's lists while their all
check is on); 1039, the export wizard's banner picture (a drum with an arrow, 32x32, on white).
The table views' commands are drawn on RGB(200, 208, 212), their
toolbars' mask colour: 1004 new field, 1005 compile, 1015 remove, 1020-1025 the record moves
(first, prior page, prior, last, next, next page), 1026-1030 insert, delete, edit, post and
cancel a record, 1032 execute, 1033 stop (Execute while a statement runs), 1041 fields, 1042
data, 1049-1052 the limit moves (start, prior, next, end), 1054 copy, 11050 refresh; 11047, the three pictures of SQL completion's
entries side by side on white: a keyword (a blue "K" on a page), a table (a grid) and a field (a
grid with a highlighted column).

    tools/data/draw_mysql_icons.py Plugins/MySQL/res/MySQL/bitmap
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_icons  # noqa: E402

S = 16
WHITE, BLACK, ORANGE = (255, 255, 255), (0, 0, 0), (255, 128, 64)
EDGE = (40, 40, 56)
YELLOW, YELLOW_DARK = (240, 200, 48), (176, 128, 16)
GREY, GREY_DARK = (176, 176, 184), (112, 112, 120)
BLUE, BLUE_DARK = (96, 144, 216), (32, 72, 144)
GREEN, RED = (32, 150, 48), (200, 40, 40)
PAPER = (248, 248, 240)


class Pic:
    def __init__(self, bg):
        self.bg = bg
        self.px = [[bg] * S for _ in range(S)]

    def put(self, x, y, c):
        if 0 <= x < S and 0 <= y < S:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill, edge=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, edge if edge and (x in (x0, x1) or y in (y0, y1)) else fill)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.put(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def drum(self, x0, y0, w, h, fill, dark):
        # A cylinder: an elliptic top, straight sides, two bands and a rounded bottom.
        cx, rx = x0 + (w - 1) / 2, (w - 1) / 2
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                dx = (x - cx) / rx if rx else 0
                top = abs(y - (y0 + 1.5)) <= 1.5 * (1 - dx * dx) ** 0.5
                if x in (x0, x0 + w - 1) or y == y0 + h - 1:
                    self.put(x, y, EDGE)
                elif top and (y == y0 or abs(dx) > 0.8):
                    self.put(x, y, EDGE)
                elif y in (y0 + 3, y0 + h // 2 + 1):
                    self.put(x, y, dark)
                else:
                    self.put(x, y, fill)
        self.put(x0, y0 + h - 1, self.bg)
        self.put(x0 + w - 1, y0 + h - 1, self.bg)

    def grid(self, x0, y0, x1, y1, column=None):
        self.rect(x0, y0, x1, y1, PAPER, EDGE)
        self.rect(x0, y0, x1, y0 + 2, BLUE, EDGE)
        for y in range(y0 + 2, y1, 3):
            self.line(x0, y, x1, y, EDGE)
        for x in range(x0 + 4, x1, 4):
            self.line(x, y0, x, y1, EDGE)
        if column is not None:
            for y in range(y0 + 3, y1):
                for x in range(column, column + 3):
                    if self.px[y][x] == PAPER:
                        self.put(x, y, YELLOW)

    def monitor(self):
        self.rect(1, 2, 14, 11, BLUE, EDGE)
        self.rect(3, 4, 12, 9, (200, 224, 248))
        self.rect(6, 12, 9, 12, GREY_DARK)
        self.rect(4, 13, 11, 14, GREY, EDGE)

    def plus(self, cx, cy, c):
        self.rect(cx - 3, cy - 1, cx + 3, cy + 1, c)
        self.rect(cx - 1, cy - 3, cx + 1, cy + 3, c)

    def cross(self, c):
        for i in range(4, 14):
            for d in (0, 1):
                self.put(i, i + d - 2, c)
                self.put(17 - i, i + d - 2, c)

    def arrow_right(self, x0, y, c):
        self.line(x0, y, x0 + 6, y, c)
        self.line(x0, y + 1, x0 + 6, y + 1, c)
        for i in range(4):
            self.line(x0 + 4 + i, y - 3 + i, x0 + 4 + i, y + 4 - i, c)

    def page(self, letter):
        self.rect(3, 1, 12, 14, PAPER, EDGE)
        if letter:
            for row, bits in enumerate(draw_icons.FONT[letter]):
                for col, bit in enumerate(bits):
                    if bit == '#':
                        self.rect(5 + col * 2, 4 + row * 2, 6 + col * 2, 5 + row * 2, BLUE_DARK)


def refresh(p):
    # A green ring open at the top right, with the arrow's head there.
    for x in range(S):
        for y in range(S):
            d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
            if 4.2 <= d <= 6.4 and not (x > 8 and y < 7):
                p.put(x, y, GREEN)
    p.rect(9, 1, 14, 2, GREEN)
    p.rect(13, 1, 14, 6, GREEN)
    return p


def commands():
    pics = {}
    p = Pic(WHITE); p.drum(1, 1, 10, 12, YELLOW, YELLOW_DARK); p.plus(12, 12, GREEN); pics[11001] = p
    p = Pic(WHITE); p.drum(1, 1, 9, 12, YELLOW, YELLOW_DARK); p.arrow_right(8, 9, GREEN); pics[11002] = p
    p = Pic(WHITE); p.drum(1, 1, 9, 12, GREY, GREY_DARK); p.rect(9, 8, 15, 10, RED); pics[11003] = p
    p = Pic(WHITE); p.cross(RED); pics[11004] = p
    pics[11005] = refresh(Pic(BLACK))
    p = Pic(BLACK); p.page(None)
    for y in (4, 7, 10):
        p.line(5, y, 10, y, BLUE_DARK)
    pics[11006] = p
    p = Pic(BLACK); p.page(None); p.line(4, 13, 13, 4, YELLOW_DARK); p.line(5, 13, 13, 5, YELLOW); pics[11007] = p
    p = Pic(BLACK); p.rect(1, 1, 9, 10, PAPER, EDGE); p.rect(6, 5, 14, 14, PAPER, EDGE); pics[11008] = p
    p = Pic(ORANGE); p.monitor(); p.plus(12, 12, GREEN); pics[11009] = p
    p = Pic(ORANGE); p.grid(0, 1, 12, 13); p.plus(12, 12, GREEN); pics[11010] = p
    p = Pic(WHITE); p.drum(0, 1, 9, 12, YELLOW, YELLOW_DARK); p.arrow_right(8, 5, BLUE_DARK); pics[11011] = p
    p = Pic(WHITE); p.grid(0, 2, 9, 13); p.arrow_right(8, 5, BLUE_DARK); pics[11012] = p
    p = Pic(WHITE); p.page('S'); pics[11013] = p
    p = Pic(WHITE); p.drum(2, 1, 12, 14, YELLOW, YELLOW_DARK); pics[11045] = p
    return pics


GRID_MASK = (200, 208, 212)


def triangle(p, x0, cy, width, left, c):
    # A solid arrow head of the width, pointing left or right, its tip at x0.
    for i in range(width):
        x = x0 + i if left else x0 - i
        p.line(x, cy - i, x, cy + i, c)


def bar(p, x, c):
    p.rect(x, 3, x + 1, 12, c)


def table_commands():
    pics = {}
    # The structure's commands.
    p = Pic(GRID_MASK); p.grid(0, 1, 12, 13, column=5); p.plus(12, 12, GREEN); pics[1004] = p
    p = Pic(GRID_MASK); p.grid(0, 1, 12, 13)
    for i in range(5):
        p.line(8 + i, 14 - i, 8 + i, 14 - i, GREEN)
    p.line(5, 11, 8, 14, GREEN); p.line(6, 11, 8, 13, GREEN); p.line(8, 13, 14, 7, GREEN); pics[1005] = p
    p = Pic(GRID_MASK); p.grid(0, 1, 12, 13, column=5); p.rect(8, 11, 15, 13, RED); pics[1015] = p
    # The record moves: arrow heads and bars.
    p = Pic(GRID_MASK); bar(p, 3, BLUE_DARK); triangle(p, 6, 7, 5, True, BLUE_DARK); pics[1020] = p
    p = Pic(GRID_MASK); triangle(p, 2, 7, 5, True, BLUE_DARK); triangle(p, 8, 7, 5, True, BLUE_DARK); pics[1021] = p
    p = Pic(GRID_MASK); triangle(p, 5, 7, 5, True, BLUE_DARK); pics[1022] = p
    p = Pic(GRID_MASK); triangle(p, 9, 7, 5, False, BLUE_DARK); bar(p, 11, BLUE_DARK); pics[1023] = p
    p = Pic(GRID_MASK); triangle(p, 10, 7, 5, False, BLUE_DARK); pics[1024] = p
    p = Pic(GRID_MASK); triangle(p, 7, 7, 5, False, BLUE_DARK); triangle(p, 13, 7, 5, False, BLUE_DARK); pics[1025] = p
    # Row edits.
    p = Pic(GRID_MASK); p.grid(0, 1, 12, 13); p.plus(12, 12, GREEN); pics[1026] = p
    p = Pic(GRID_MASK); p.grid(0, 1, 12, 13); p.rect(8, 11, 15, 13, RED); pics[1027] = p
    p = Pic(GRID_MASK); p.grid(0, 1, 12, 13); p.line(6, 14, 14, 6, YELLOW_DARK); p.line(7, 14, 14, 7, YELLOW); pics[1028] = p
    p = Pic(GRID_MASK); p.line(3, 8, 6, 11, GREEN); p.line(3, 9, 6, 12, GREEN); p.line(6, 11, 13, 4, GREEN)
    p.line(6, 12, 13, 5, GREEN); pics[1029] = p
    p = Pic(GRID_MASK); p.cross(RED); pics[1030] = p
    # Running and the faces.
    p = Pic(GRID_MASK); triangle(p, 12, 7, 7, False, GREEN); pics[1032] = p
    # Execute while a statement runs: a red stop square.
    p = Pic(GRID_MASK); p.rect(3, 3, 12, 12, RED, (120, 16, 16)); pics[1033] = p
    p = Pic(GRID_MASK); p.grid(1, 1, 14, 13, column=5); pics[1041] = p
    p = Pic(GRID_MASK); p.grid(1, 1, 14, 13); pics[1042] = p
    # The limit moves: a page with an arrow head.
    for number, left, with_bar in ((1049, True, True), (1050, True, False), (1051, False, False),
                                   (1052, False, True)):
        p = Pic(GRID_MASK); p.rect(4, 1, 11, 14, PAPER, EDGE)
        if left:
            triangle(p, 5, 7, 4, True, BLUE_DARK)
            if with_bar:
                p.rect(3, 3, 3, 11, BLUE_DARK)
        else:
            triangle(p, 10, 7, 4, False, BLUE_DARK)
            if with_bar:
                p.rect(12, 3, 12, 11, BLUE_DARK)
        pics[number] = p
    p = Pic(GRID_MASK); p.rect(1, 1, 9, 10, PAPER, EDGE); p.rect(6, 5, 14, 14, PAPER, EDGE); pics[1054] = p
    pics[11050] = refresh(Pic(GRID_MASK))
    return pics


def tree():
    pics = []
    p = Pic(BLACK); p.grid(0, 0, 12, 12); p.drum(9, 8, 7, 8, YELLOW, YELLOW_DARK); pics.append(p)
    p = Pic(BLACK); p.grid(1, 1, 14, 13, column=5); pics.append(p)
    p = Pic(BLACK); p.drum(2, 1, 12, 14, YELLOW, YELLOW_DARK); pics.append(p)
    p = Pic(BLACK); p.drum(2, 1, 12, 14, GREY, GREY_DARK); pics.append(p)
    p = Pic(BLACK); p.monitor(); pics.append(p)
    p = Pic(BLACK); p.monitor(); p.plus(12, 12, GREEN); pics.append(p)
    p = Pic(BLACK); p.drum(1, 1, 10, 14, YELLOW, YELLOW_DARK); p.arrow_right(8, 10, GREEN); pics.append(p)
    return pics


def completion():
    pics = []
    p = Pic(WHITE); p.page('K'); pics.append(p)
    p = Pic(WHITE); p.grid(1, 1, 14, 13); pics.append(p)
    p = Pic(WHITE); p.grid(1, 1, 14, 13, column=5); pics.append(p)
    return pics


def raw(pics):
    rows = []
    for y in range(S):
        row = bytearray([0])
        for p in pics:
            for x in range(S):
                row.extend(p.px[y][x])
        rows.append(bytes(row))
    return b"".join(rows)


def greyed(p):
    # The picture as a disabled control shows it: light grey shades, the black mask kept.
    q = Pic(BLACK)
    for y in range(S):
        for x in range(S):
            c = p.px[y][x]
            if c != BLACK:
                v = 128 + sum(c) // 6
                q.px[y][x] = (v, v, v)
    return q


def banner():
    # The tree's drum with an arrow drawn twice as large on white.
    p = Pic(WHITE); p.drum(1, 1, 10, 14, YELLOW, YELLOW_DARK); p.arrow_right(8, 10, GREEN)
    rows = []
    for y in range(2 * S):
        row = bytearray([0])
        for x in range(2 * S):
            row.extend(p.px[y // 2][x // 2])
        rows.append(bytes(row))
    return b"".join(rows)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for number, p in list(commands().items()) + list(table_commands().items()):
        with open(f"{folder}/{number}.png", "wb") as out:
            out.write(draw_icons.png(S, raw([p])))
    for number, pics in ((1003, tree()), (11046, [greyed(p) for p in tree()]), (11047, completion())):
        with open(f"{folder}/{number}.png", "wb") as out:
            out.write(draw_icons.png(S * len(pics), raw(pics)))
    with open(f"{folder}/1039.png", "wb") as out:
        out.write(draw_icons.png(2 * S, banner(), 2 * S))


if __name__ == "__main__":
    main()
