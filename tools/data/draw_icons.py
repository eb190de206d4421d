#!/usr/bin/env python3
"""Draws the program's icon strips (16x16 icons side by side) as PNG files:
bitmap 143, the main icons (30), bitmap 176, the text-editing icons (11),
bitmap 216, the file templates' icons (7: text, PHP, HTML, XML, JavaScript, CSS,
XSL), bitmap 218, the search results' commands (5), of which only "Copy Line"
(4) is drawn: the others come from the desktop theme, and bitmap 207, the incremental
search bar's buttons (3: next, previous, close).
The background is RGB(192, 192, 192), the colour the image lists treat as
transparent. The build replaces the cells of 143 and 176 that have a fixed meaning
(undo, cut, indents...) with the desktop theme's pictures (resource_theme_strips.txt). Only the standard library is used (zlib for the PNG stream).

    tools/data/draw_icons.py Quillmere/Associations/res/Quillmere/bitmap Quillmere/Frame/res
"""
import struct
import sys
import zlib

MASK = (192, 192, 192)
SIZE = 16

# A 3x5 font for the few letters the icons carry.
FONT = {
    'C': ["###", "#..", "#..", "#..", "###"],
    'F': ["###", "#..", "##.", "#..", "#.."],
    'V': ["#.#", "#.#", "#.#", "#.#", ".#."],
    'K': ["#.#", "##.", "#..", "##.", "#.#"],
    'I': ["###", ".#.", ".#.", ".#.", "###"],
    'N': ["#.#", "###", "###", "###", "#.#"],
    'P': ["##.", "#.#", "##.", "#..", "#.."],
    'T': ["###", ".#.", ".#.", ".#.", ".#."],
    'S': ["###", "#..", "###", "..#", "###"],
    'M': ["#.#", "###", "#.#", "#.#", "#.#"],
    'H': ["#.#", "#.#", "###", "#.#", "#.#"],
    'J': ["..#", "..#", "..#", "#.#", "###"],
    'X': ["#.#", "#.#", ".#.", "#.#", "#.#"],
    'Q': ["###", "#.#", "#.#", "###", "..#"],
    'B': ["##.", "#.#", "##.", "#.#", "##."],
    'A': [".#.", "#.#", "###", "#.#", "#.#"],
    'L': ["#..", "#..", "#..", "#..", "###"],
    'R': ["##.", "#.#", "##.", "#.#", "#.#"],
    'G': ["###", "#..", "#.#", "#.#", "###"],
    'D': ["##.", "#.#", "#.#", "#.#", "##."],
    'E': ["###", "#..", "##.", "#..", "###"],
    'O': ["###", "#.#", "#.#", "#.#", "###"],
    'U': ["#.#", "#.#", "#.#", "#.#", "###"],
    'W': ["#.#", "#.#", "###", "###", "#.#"],
    'Y': ["#.#", "#.#", ".#.", ".#.", ".#."],
    'Z': ["###", "..#", ".#.", "#..", "###"],
    '#': ["#.#", "###", "#.#", "###", "#.#"],
    '+': ["...", ".#.", "###", ".#.", "..."],
    '-': ["...", "...", "###", "...", "..."],
    '>': ["#..", ".#.", "..#", ".#.", "#.."],
    '<': ["..#", ".#.", "#..", ".#.", "..#"],
}


class Icon:
    def __init__(self):
        self.px = [[MASK] * SIZE for _ in range(SIZE)]

    def put(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill, edge=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = x in (x0, x1) or y in (y0, y1)
                self.put(x, y, edge if (edge and border) else fill)

    def circle(self, cx, cy, r, fill, edge):
        for y in range(SIZE):
            for x in range(SIZE):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if d <= r * r:
                    self.put(x, y, edge if d > (r - 1.2) ** 2 else fill)

    def diamond(self, cx, cy, r, fill, edge):
        for y in range(SIZE):
            for x in range(SIZE):
                d = abs(x - cx) + abs(y - cy)
                if d <= r:
                    self.put(x, y, edge if d == r else fill)

    def document(self, fill, edge):
        self.rect(3, 1, 12, 14, fill, edge)
        for x in range(10, 13):  # the folded corner
            for y in range(1, 4):
                if x - 10 > y - 1:
                    self.put(x, y, MASK)
        self.put(10, 3, edge)
        self.put(11, 3, edge)
        self.put(10, 2, edge)

    def folder(self, fill, edge):
        self.rect(1, 3, 6, 5, fill, edge)
        self.rect(1, 5, 14, 13, fill, edge)

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.put(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def ring(self, cx, cy, r, c):
        for y in range(SIZE):
            for x in range(SIZE):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if r - 0.8 <= d <= r + 0.4:
                    self.put(x, y, c)

    def letter(self, ch, x0, y0, c, scale=2):
        for row, bits in enumerate(FONT[ch]):
            for col, bit in enumerate(bits):
                if bit == '#':
                    for dy in range(scale):
                        for dx in range(scale):
                            self.put(x0 + col * scale + dx, y0 + row * scale + dy, c)


BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
COLOURS = [(0, 64, 160), (160, 32, 32), (32, 128, 32), (176, 112, 0), (112, 32, 144), (0, 128, 128)]


def shaped(shape, colour, ch):
    icon = Icon()
    dark = tuple(v // 2 for v in colour)
    if shape == 'circle':
        icon.circle(7.5, 7.5, 7, colour, dark)
    elif shape == 'square':
        icon.rect(1, 1, 14, 14, colour, dark)
    elif shape == 'diamond':
        icon.diamond(7, 7, 7, colour, dark)
    elif shape == 'document':
        icon.document(WHITE, BLACK)
    elif shape == 'folder':
        icon.folder((240, 200, 80), (120, 90, 20))
    elif shape == 'folder-find':
        # Find in files: a folder under a magnifying glass.
        icon.folder((240, 200, 80), (120, 90, 20))
        icon.circle(9, 9, 3.6, WHITE, BLACK)
        icon.line(11, 11, 14, 14, BLACK)
        icon.line(12, 11, 15, 14, BLACK)
        return icon
    elif shape == 'folder-replace':
        # Replace in files: a folder with one arrow out and one back.
        icon.folder((240, 200, 80), (120, 90, 20))
        icon.line(4, 8, 11, 8, BLACK)
        icon.line(9, 6, 11, 8, BLACK)
        icon.line(9, 10, 11, 8, BLACK)
        icon.line(4, 11, 11, 11, colour)
        icon.line(6, 9, 4, 11, colour)
        icon.line(6, 13, 4, 11, colour)
        return icon
    elif shape in ('arrow-down', 'arrow-up'):
        # Search next and previous: a green arrow pointing down the text or up it.
        down = shape == 'arrow-down'
        green, dark = (32, 144, 48), (16, 80, 24)
        for i in range(6):  # the head: rows of 11, 9, ... pixels towards its point
            y = 8 + i if down else 7 - i
            icon.line(2 + i, y, 13 - i, y, green)
            icon.put(2 + i, y, dark)
            icon.put(13 - i, y, dark)
        icon.rect(5, 1 if down else 8, 10, 7 if down else 14, green, dark)
        icon.line(6, 7 if down else 8, 9, 7 if down else 8, green)  # shaft and head meet
        return icon
    elif shape == 'close':
        # Close: a dark cross.
        for d in (0, 1):
            icon.line(3 + d, 3, 12, 12 - d, (64, 64, 64))
            icon.line(3, 3 + d, 12 - d, 12, (64, 64, 64))
            icon.line(12 - d, 3, 3, 12 - d, (64, 64, 64))
            icon.line(12, 3 + d, 3 + d, 12, (64, 64, 64))
        return icon
    elif shape == 'copy-line':
        # Copy line: two pages, the front one with its one line marked.
        icon.rect(1, 1, 9, 11, WHITE, BLACK)
        icon.rect(5, 4, 14, 14, WHITE, BLACK)
        icon.rect(7, 8, 12, 10, colour)
        return icon
    if ch:
        # White letters on the coloured shapes, coloured ones on the pale shapes.
        icon.letter(ch, 5, 3, WHITE if shape in ('circle', 'square', 'diamond') else colour)
    return icon


MAIN = [
    ('document', 'P'), ('document', 'H'), ('document', 'C'), ('document', 'J'), ('document', 'X'),
    ('document', 'S'), ('document', 'T'), ('folder', None), ('folder', 'P'), ('circle', 'C'),
    ('circle', 'I'), ('circle', 'F'), ('circle', 'V'), ('circle', 'K'), ('diamond', 'M'),
    ('folder-find', None), ('diamond', 'T'), ('square', 'D'), ('square', 'B'), ('square', 'Q'),
    ('square', 'G'), ('square', 'R'), ('circle', 'A'), ('circle', 'E'), ('diamond', 'L'),
    ('diamond', 'O'), ('square', 'U'), ('folder-replace', None), ('circle', 'Y'), ('circle', 'Z'),
]
TEXT_EDIT = [
    ('square', '#'), ('square', '+'), ('square', '-'), ('circle', '>'), ('circle', '<'),
    ('diamond', 'B'), ('diamond', 'I'), ('diamond', 'U'), ('document', 'T'), ('document', 'S'),
    ('folder', None),
]
# Only cell 4 is drawn; the build puts the theme's pictures over the blank others.
FIND_OUTPUT = [(None, None), (None, None), (None, None), (None, None), ('copy-line', None)]
# The incremental search bar's buttons: next, previous, close.
INC_SEARCH = [('arrow-down', None), ('arrow-up', None), ('close', None)]
TEMPLATES = [
    ('document', 'T'), ('document', 'P'), ('document', 'H'), ('document', 'X'), ('document', 'J'),
    ('document', 'C'), ('document', 'S'),
]


def strip(specs):
    icons = [shaped(shape, COLOURS[i % len(COLOURS)], ch) for i, (shape, ch) in enumerate(specs)]
    rows = []
    for y in range(SIZE):
        row = bytearray([0])  # filter: none
        for icon in icons:
            for x in range(SIZE):
                row.extend(icon.px[y][x])
        rows.append(bytes(row))
    return len(icons) * SIZE, b"".join(rows)


def png(width, raw, height=SIZE):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def write_icon(path, icon):
    """Writes one 16x16 icon as a PNG file."""
    rows = []
    for y in range(SIZE):
        row = bytearray([0])
        for x in range(SIZE):
            row.extend(icon.px[y][x])
        rows.append(bytes(row))
    with open(path, "wb") as out:
        out.write(png(SIZE, b"".join(rows)))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    find_folder = sys.argv[2] if len(sys.argv) > 2 else folder
    for number, specs, target in ((143, MAIN, folder), (176, TEXT_EDIT, folder), (216, TEMPLATES, folder),
                                  (218, FIND_OUTPUT, find_folder), (207, INC_SEARCH, find_folder)):
        width, raw = strip(specs)
        with open(f"{target}/{number}.png", "wb") as out:
            out.write(png(width, raw))


if __name__ == "__main__":
    main()
