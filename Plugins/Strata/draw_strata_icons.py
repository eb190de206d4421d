#!/usr/bin/env python3
"""Draws the Strata plug-in's icon: res/Strata/bitmap/37101.png, 16 by 16 on the mask colour
white, three stacked layers of rock (strata) in slate, teal and ochre, each a flat band with a
darker edge below."""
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
