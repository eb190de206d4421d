#!/usr/bin/env python3
"""Draws the parser library's picture strips (16x16 images side by side):
bitmap 10, the file-type icons (7, masked with RGB(255, 0, 0)), bitmap 11,
the region images (23, masked with white; 21 a closed folder and 22 a page
for the completion's file-system entries), and bitmap 2003, the HTML
toolbar's pictures (28, masked with RGB(192, 192, 192)), and bitmap 2004, the TODO bar's
pictures "TODO_BITMAP_STR" (2: a task, a file; masked with RGB(255, 0, 0)), and bitmap 2009, the
browser badges of the CSS compatibility row (5: IE, Opera, Firefox, Chrome, Safari as two letters
on one neutral disc, no browser's logo; masked with RGB(192, 192, 192)). Uses the shapes and
letters of draw_icons.py; only the standard library.

    tools/data/draw_synx_icons.py Synx/res/Synx/bitmap
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_icons  # noqa: E402

# File types by index: 0 text, 1 PHP, 2 HTML, 3 XML, 4 JavaScript, 5 CSS/LESS/SCSS, 6 XSL.
FILE_TYPES = [('document', 'T'), ('document', 'P'), ('document', 'H'), ('document', 'X'),
              ('document', 'J'), ('document', 'C'), ('document', 'S')]
# Region images by index (3, 4, 7, 8, 16 and 18 are spare): tags, attributes, values,
# keywords, functions, variables, classes, blocks, links, selectors, special symbols; 21 a closed
# folder and 22 a page.
REGIONS = [('diamond', 'T'), ('circle', 'A'), ('circle', 'V'), ('square', 'Q'), ('square', 'R'),
           ('circle', 'F'), ('diamond', 'K'), ('square', 'U'), ('square', 'W'), ('diamond', 'E'),
           ('circle', 'F'), ('circle', 'V'), ('circle', 'G'), ('square', 'C'), ('square', 'B'),
           ('square', 'I'), ('square', 'Y'), ('diamond', 'L'), ('square', 'Z'), ('diamond', 'S'),
           ('circle', '#'), ('folder', None), ('document', None)]

SENTINEL = (1, 2, 3)


def pictures(painters):
    # Each painter draws one picture on a fresh icon; the strip as draw_icons.strip makes it.
    icons = []
    for paint in painters:
        icon = draw_icons.Icon()
        paint(icon)
        icons.append(icon)
    rows = []
    for y in range(draw_icons.SIZE):
        row = bytearray([0])
        for icon in icons:
            for x in range(draw_icons.SIZE):
                row.extend(icon.px[y][x])
        rows.append(bytes(row))
    return len(icons) * draw_icons.SIZE, b"".join(rows)


def draw(specs, mask):
    # Drawn on a sentinel background; where the mask colour itself occurs in a picture it is
    # nudged, so that only the background turns transparent.
    draw_icons.MASK = SENTINEL
    width, raw = pictures(specs) if callable(specs[0]) else draw_icons.strip(specs)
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


# ---- Bitmap 2003: the HTML toolbar's pictures (28, masked with RGB(192, 192, 192)) -----------------
# Drawn in the same pixel style; the build replaces the cells the desktop theme has (bold, italic,
# underline, picture, link, table; synx_theme_strips.txt). Entries use 4 (palette) and 27 (open folder).

INK = (32, 32, 32)
BLUE = (0, 64, 160)
RED = (176, 32, 32)
GREEN = (32, 128, 32)
YELLOW = (240, 200, 80)
BROWN = (120, 90, 20)
PAPER = (255, 255, 255)
GREY = (96, 96, 96)


def hline(icon, x0, x1, y, c):
    for x in range(x0, x1 + 1):
        icon.put(x, y, c)


def vline(icon, x, y0, y1, c):
    for y in range(y0, y1 + 1):
        icon.put(x, y, c)


def dropdown(icon):
    # The small triangle of a button with a menu, bottom right.
    hline(icon, 11, 15, 12, INK)
    hline(icon, 12, 14, 13, INK)
    icon.put(13, 14, INK)


def letters(icon, text, x0, y0, c, scale=1):
    x = x0
    for ch in text:
        icon.letter(ch, x, y0, c, scale)
        x += 4 * scale


def lines(icon, x0, x1s, y0, c, step=3):
    for i, x1 in enumerate(x1s):
        hline(icon, x0, x1, y0 + i * step, c)


def tb_bold(i):
    i.letter('B', 4, 3, INK, 2)
    i.letter('B', 5, 3, INK, 2)


def tb_italic(i):
    for k, row in enumerate(range(3, 13)):
        i.put(10 - k // 3, row, INK)
        i.put(11 - k // 3, row, INK)
    hline(i, 7, 12, 3, INK)
    hline(i, 4, 9, 12, INK)


def tb_underline(i):
    i.letter('U', 5, 2, INK, 2)
    hline(i, 3, 12, 14, INK)


def tb_font(i):
    i.letter('A', 4, 2, BLUE, 2)
    hline(i, 2, 13, 14, RED)


def tb_palette(i):
    i.circle(7.5, 8, 7, (230, 200, 150), BROWN)
    i.rect(4, 10, 6, 12, hole())
    for (x, y, c) in ((5, 5, RED), (9, 4, GREEN), (11, 8, BLUE), (9, 11, YELLOW)):
        i.rect(x, y, x + 1, y + 1, c)


def tb_nbsp(i):
    letters(i, 'N', 1, 5, INK, 2)
    i.letter('B', 9, 5, INK, 2)


def tb_break(i):
    vline(i, 12, 2, 9, INK)
    hline(i, 4, 12, 9, INK)
    for k in range(3):
        vline(i, 4 + k, 9 - k, 9 + k, INK)


def tb_pilcrow(i):
    i.circle(6, 5, 3, INK, INK)
    vline(i, 8, 2, 14, INK)
    vline(i, 11, 2, 14, INK)
    hline(i, 6, 12, 2, INK)


def tb_heading(i):
    i.letter('H', 2, 2, INK, 2)
    dropdown(i)


def tb_picture(i):
    i.rect(1, 2, 14, 13, (170, 210, 240), INK)
    for k in range(5):
        hline(i, 4 - k + 3, 4 + k + 3, 7 + k, GREEN)
    i.circle(11, 5, 1.5, YELLOW, YELLOW)


def tb_link(i):
    i.circle(6, 6, 5, (120, 170, 230), BLUE)
    hline(i, 1, 11, 6, BLUE)
    vline(i, 6, 1, 11, BLUE)
    i.rect(9, 10, 14, 12, hole(), GREY)
    i.rect(11, 12, 15, 14, hole(), GREY)


def tb_rule(i):
    i.rect(1, 7, 14, 8, GREY, INK)


def tb_comment(i):
    for (x, ch) in ((0, '<'), (4, '-'), (8, '-')):
        i.letter(ch, x, 1, GREEN, 1)
    for (x, ch) in ((5, '-'), (9, '-'), (13, '>')):
        i.letter(ch, x, 9, GREEN, 1)
    i.put(3, 2, GREEN)


def tb_circled_c(i):
    i.circle(6.5, 6.5, 6, PAPER, INK)
    i.letter('C', 5, 4, INK, 1)
    dropdown(i)


def tb_table(i):
    i.rect(1, 2, 14, 13, PAPER, INK)
    hline(i, 1, 14, 6, INK)
    hline(i, 1, 14, 10, INK)
    vline(i, 6, 2, 13, INK)
    vline(i, 10, 2, 13, INK)


def tb_centre(i):
    for k, w in enumerate((5, 3, 6, 2)):
        hline(i, 8 - w, 7 + w, 3 + 3 * k, INK)


def tb_indent(i):
    lines(i, 1, (14,), 2, INK)
    lines(i, 5, (14, 14), 5, BLUE)
    lines(i, 1, (14,), 11, INK)


def tb_pre(i):
    letters(i, 'PRE', 2, 5, INK)


def tb_list(i):
    for k in range(3):
        i.rect(1, 2 + 4 * k, 2, 3 + 4 * k, BLUE)
        hline(i, 4, 10, 2 + 4 * k, INK)
    dropdown(i)


def tb_scroll(i):
    i.rect(3, 2, 12, 13, (245, 230, 190), BROWN)
    lines(i, 5, (10, 10, 9), 5, BROWN)


def tb_j(i):
    i.letter('J', 4, 2, RED, 2)


def tb_pencil(i):
    for k in range(9):
        i.rect(2 + k, 10 - k, 3 + k, 11 - k, YELLOW)
    i.put(1, 12, INK)
    dropdown(i)


def tb_form(i):
    i.rect(1, 2, 14, 13, PAPER, INK)
    i.rect(1, 2, 14, 4, BLUE, INK)


def tb_form_controls(i):
    tb_form(i)
    i.rect(3, 6, 8, 8, PAPER, GREY)
    i.rect(3, 10, 6, 11, GREY, INK)
    dropdown(i)


def tb_red_picture(i):
    tb_picture(i)
    for x in range(16):
        i.put(x, 1, RED)
        i.put(x, 14, RED)
    for y in range(1, 15):
        i.put(0, y, RED)
        i.put(15, y, RED)


def tb_frames(i):
    i.rect(1, 2, 14, 13, PAPER, INK)
    vline(i, 5, 2, 13, INK)
    hline(i, 5, 14, 7, INK)


def tb_square(i):
    i.rect(2, 2, 13, 13, PAPER, INK)


def tb_open_folder(i):
    i.rect(1, 3, 6, 5, YELLOW, BROWN)
    i.rect(1, 5, 12, 13, YELLOW, BROWN)
    for k in range(8):
        hline(i, 3 + k // 2 + (7 - k) // 3, 15 - k // 3, 6 + k, (250, 220, 120))
    hline(i, 3, 15, 6, BROWN)
    hline(i, 1, 12, 13, BROWN)


def hole():
    # The strip's background: transparent where the picture has a hole.
    return draw_icons.MASK


TOOLBAR = [tb_bold, tb_italic, tb_underline, tb_font, tb_palette, tb_nbsp, tb_break, tb_pilcrow,
           tb_heading, tb_picture, tb_link, tb_rule, tb_comment, tb_circled_c, tb_table, tb_centre,
           tb_indent, tb_pre, tb_list, tb_scroll, tb_j, tb_pencil, tb_form, tb_form_controls,
           tb_red_picture, tb_frames, tb_square, tb_open_folder]


# ---- Bitmap 2004: the TODO bar's task and file (masked with RGB(255, 0, 0)) ------------------------


def todo_task(i):
    # A ticked check box.
    i.rect(1, 3, 12, 14, PAPER, INK)
    for k in range(4):
        i.put(3 + k, 8 + k, GREEN)
        i.put(3 + k, 9 + k, GREEN)
    for k in range(8):
        i.put(7 + k, 11 - k, GREEN)
        i.put(7 + k, 10 - k, GREEN)


def todo_file(i):
    i.document(PAPER, INK)
    lines(i, 4, (10, 9, 10, 8), 5, BLUE)


TODO = [todo_task, todo_file]


# ---- Bitmap 2009: the browser badges (masked with RGB(192, 192, 192)) -------------------------------
# Our own: the same pale disc for every browser, told apart only by its two letters.

BADGE_FILL = (236, 236, 236)
BADGE_EDGE = (90, 90, 90)


def badge(text):
    def paint(i):
        i.circle(7.5, 7.5, 7.5, BADGE_FILL, BADGE_EDGE)
        letters(i, text, 4, 5, INK)
    return paint


BADGES = [badge(t) for t in ('IE', 'OP', 'FX', 'CH', 'SA')]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for number, specs, mask in ((10, FILE_TYPES, (255, 0, 0)), (11, REGIONS, (255, 255, 255)),
                                (2003, TOOLBAR, (192, 192, 192)), (2004, TODO, (255, 0, 0)),
                                (2009, BADGES, (192, 192, 192))):
        width, raw = draw(specs, mask)
        with open(f"{folder}/{number}.png", "wb") as out:
            out.write(draw_icons.png(width, raw))


if __name__ == "__main__":
    main()
