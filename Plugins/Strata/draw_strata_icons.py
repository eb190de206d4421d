#!/usr/bin/env python3
"""Draws the Strata plug-in's icon, res/Strata/bitmap/37101.png, and the project type's
picture, 37102.png. The icon: 16 by 16 on the mask colour white, three stacked layers of rock
(strata) in slate, teal and ochre, each a flat band with a darker edge below."""
import os
import struct
import zlib

WHITE = (255, 255, 255)
LAYERS = [((70, 90, 120), (40, 55, 80)), ((40, 150, 150), (20, 95, 95)), ((210, 150, 50), (140, 95, 25))]


def icon(x, y):
    # Each layer is a rhombus-like band: narrower at the top of the stack, shifted down by 4.
    for i, (face, edge) in enumerate(LAYERS):
        top = 2 + i * 4
        if top <= y < top + 4:
            inset = abs(y - (top + 1.5)) * 1.2 + (2 - i) * 0.5
            if inset <= x <= 15 - inset:
                return edge if y == top + 3 else face
    return WHITE


def png(path, width, height, pixel):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(data)


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "res/Strata/bitmap")
os.makedirs(here, exist_ok=True)
png(os.path.join(here, "37101.png"), 16, 16, icon)


def picture(x, y):
    """The New Project dialog's picture, 225 by 89: the icon's three layers as wide bands across
    a pale sky, each band's top edge waving gently so they read as rock strata."""
    import math
    base = 30
    for i, (face, edge) in enumerate(LAYERS):
        top = base + i * 18 + 3 * math.sin((x + i * 40) / 23.0)
        if top <= y < top + 18:
            return edge if y >= top + 15 else face
    if y >= base + 3 * 18:
        return LAYERS[-1][1]
    shade = int(235 - y * 0.6)
    return (shade - 20, shade - 5, 250)


png(os.path.join(here, "37102.png"), 225, 89, picture)
