#!/usr/bin/env python3
"""Draws the preview library's toolbar pictures with the letters of draw_icons.py; only the
standard library:
bitmap 30039, the six pictures of the mode toolbar (67x16 each, side by side: code, preview,
inspector, pick, split horizontal, split vertical), the three modes each a pale button with its
label, since two of the modes have no caption of their own, the three narrow buttons after them
each a 16-pixel symbol in the middle of its cell; bitmap 30500, the seven navigation images
(16x16: back, forward, stop, refresh, home, go, go through the web server). RGB(192, 192, 192)
is transparent.

    tools/data/draw_pagepeek_images.py PagePeek/res/PagePeek
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_icons  # noqa: E402

MODE_WIDTH = 67
MODES = [('CODE', (0, 64, 160)), ('PREVIEW', (32, 128, 32)), ('INSPECT', (160, 32, 32)),
         ('PICK', (112, 32, 144)), ('SPLIT H', (0, 128, 128)), ('SPLIT V', (0, 128, 128))]
NAVIGATION = [('circle', '<'), ('circle', '>'), ('square', 'X'), ('circle', 'R'), ('diamond', 'H'),
              ('circle', 'G'), ('square', 'W')]
NAVIGATION_COLOURS = [(0, 64, 160), (0, 64, 160), (160, 32, 32), (32, 128, 32), (176, 112, 0),
                      (32, 128, 32), (112, 32, 144)]


def mode_button(label, colour):
    # A rounded pale panel with a coloured edge and the label centred in 3x5 letters, doubled.
    px = [[draw_icons.MASK] * MODE_WIDTH for _ in range(draw_icons.SIZE)]
    for y in range(draw_icons.SIZE):
        for x in range(MODE_WIDTH):
            corner = (x in (0, MODE_WIDTH - 1)) and (y in (0, draw_icons.SIZE - 1))
            if corner:
                continue
            edge = x in (0, MODE_WIDTH - 1) or y in (0, draw_icons.SIZE - 1)
            px[y][x] = colour if edge else (240, 244, 250)
    scale = 2 if len(label) <= 7 else 1
    advance = 4 * scale
    width = len(label) * advance - scale
    x0 = (MODE_WIDTH - width) // 2
    y0 = (draw_icons.SIZE - 5 * scale) // 2
    for i, ch in enumerate(label):
        if ch == ' ':
            continue
        for row, bits in enumerate(draw_icons.FONT[ch]):
            for col, bit in enumerate(bits):
                if bit != '#':
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        px[y0 + row * scale + dy][x0 + i * advance + col * scale + dx] = colour
    return px


def split_symbol(horizontal, colour):
    # The three non-mode items (pick, split horizontal, split vertical) are narrow buttons: the
    # bar shows the middle of a picture that does not fit, so each is a 16-pixel symbol in the
    # middle of its cell. A split is a window of two panes, the page pane shaded: above the
    # source for the horizontal layout, beside it for the vertical one.
    px = [[draw_icons.MASK] * MODE_WIDTH for _ in range(draw_icons.SIZE)]
    x0 = (MODE_WIDTH - draw_icons.SIZE) // 2
    for y in range(1, draw_icons.SIZE - 1):
        for x in range(1, draw_icons.SIZE - 1):
            edge = x in (1, draw_icons.SIZE - 2) or y in (1, draw_icons.SIZE - 2)
            divider = (y == draw_icons.SIZE // 2) if horizontal else (x == draw_icons.SIZE // 2)
            page = (y < draw_icons.SIZE // 2) if horizontal else (x < draw_icons.SIZE // 2)
            px[y][x0 + x] = colour if edge or divider else ((200, 228, 228) if page else (250, 250, 250))
    return px


def pick_symbol(colour):
    # A pointer's cross hair over a small box.
    px = [[draw_icons.MASK] * MODE_WIDTH for _ in range(draw_icons.SIZE)]
    x0 = (MODE_WIDTH - draw_icons.SIZE) // 2
    c = draw_icons.SIZE // 2
    for i in range(2, draw_icons.SIZE - 2):
        px[c][x0 + i] = colour
        px[i][x0 + c] = colour
    for i in range(c - 3, c + 4):
        for j in (c - 3, c + 3):
            px[j][x0 + i] = colour
            px[i][x0 + j] = colour
    return px


def join(images, width):
    rows = []
    for y in range(draw_icons.SIZE):
        row = bytearray([0])
        for image in images:
            for x in range(width):
                row.extend(image[y][x])
        rows.append(bytes(row))
    return len(images) * width, b"".join(rows)


def main():
    out = os.path.join(sys.argv[1] if len(sys.argv) > 1 else '.', 'bitmap')
    os.makedirs(out, exist_ok=True)
    pictures = [mode_button(label, colour) for label, colour in MODES[:3]]
    pictures.append(pick_symbol(MODES[3][1]))
    pictures.append(split_symbol(True, MODES[4][1]))
    pictures.append(split_symbol(False, MODES[5][1]))
    width, raw = join(pictures, MODE_WIDTH)
    with open(os.path.join(out, '30039.png'), 'wb') as f:
        f.write(draw_icons.png(width, raw))
    icons = [draw_icons.shaped(shape, NAVIGATION_COLOURS[i], ch).px for i, (shape, ch) in enumerate(NAVIGATION)]
    width, raw = join(icons, draw_icons.SIZE)
    with open(os.path.join(out, '30500.png'), 'wb') as f:
        f.write(draw_icons.png(width, raw))


if __name__ == '__main__':
    main()
