#!/usr/bin/env python3
"""Draws the Tortel plug-in's pictures: res/Tortel/bitmap/2000.png, the 16 by 16 icon on the mask
colour grey (192, 192, 192), a tortoise seen from above (a domed shell with a lighter rim, head and
feet); and 2001.png, the 225 by 89 picture of the project type, the tortoise beside three
stacked bars (model, view, controller) on white; and the "New MVC" wizard's page headers
TortelData/tortel_head.gif (302 by 90, the tortoise on a green ground darker at the top) and
TortelData/tortel_b.gif (8 by 90, that ground, repeated behind the header's text). The GIF files
are the PNG drawings turned into GIF by ImageMagick's convert."""
import os
import struct
import subprocess
import tempfile
import zlib

GREY, WHITE = (192, 192, 192), (255, 255, 255)
SHELL, RIM, SKIN, DARK = (40, 120, 60), (120, 180, 90), (170, 150, 90), (20, 60, 30)
BARS = [(40, 120, 60), (90, 150, 70), (140, 180, 90)]


def tortoise(x, y, size):
    s = size / 16.0
    cx, cy = 8.0 * s, 8.5 * s
    dx, dy = (x + 0.5 - cx) / s, (y + 0.5 - cy) / s
    shell = (dx / 5.2) ** 2 + (dy / 4.6) ** 2
    if shell <= 1.0:
        if shell > 0.62:
            return RIM
        # Plates: lines a little darker, every 3 units.
        return DARK if (abs(dx) < 0.5 or abs(abs(dx) - 3.0) < 0.4 and abs(dy) < 2.5) else SHELL
    head = (dx / 1.4) ** 2 + ((dy + 5.8) / 1.4) ** 2
    if head <= 1.0:
        return SKIN
    for fx, fy in ((-4.6, -3.4), (4.6, -3.4), (-4.6, 3.6), (4.6, 3.6)):
        if (dx - fx) ** 2 + (dy - fy) ** 2 <= 1.3:
            return SKIN
    return None


def icon(x, y):
    return tortoise(x, y, 16) or GREY


def picture(x, y):
    if 8 <= x < 80 and 8 <= y < 80:
        colour = tortoise(x - 8, y - 8, 72)
        if colour:
            return colour
    if 96 <= x < 212:
        for i, colour in enumerate(BARS):
            if 18 + i * 20 <= y < 32 + i * 20 and x < 212 - i * 18:
                return colour
    return WHITE


def png(path, width, height, pixel):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(data)


def ground(y):
    t = y / 89.0
    return tuple(int(a + (b - a) * t) for a, b in zip((20, 70, 35), (110, 170, 90)))


def head(x, y):
    if 6 <= x < 84 and 6 <= y < 84:
        colour = tortoise(x - 6, y - 6, 78)
        if colour:
            return colour
    return ground(y)


def gif(path, width, height, pixel):
    with tempfile.TemporaryDirectory() as scratch:
        drawn = os.path.join(scratch, "drawn.png")
        png(drawn, width, height, pixel)
        subprocess.run(["convert", drawn, path], check=True)


data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "TortelData")
gif(os.path.join(data, "tortel_head.gif"), 302, 90, head)
gif(os.path.join(data, "tortel_b.gif"), 8, 90, lambda x, y: ground(y))

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "res/Tortel/bitmap")
png(os.path.join(here, "2000.png"), 16, 16, icon)
png(os.path.join(here, "2001.png"), 225, 89, picture)
