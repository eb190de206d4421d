#!/usr/bin/env python3
"""Draws the Emberline plug-in's pictures: res/Emberline/bitmap/24003.png, the 16 by 16 icon on
the mask colour grey (192, 192, 192), an ember with a glowing core; and 24004.png, the 225 by 89
picture of the project type, the ember beside bands of warm colour on white; and for the site
wizard's page headers EmberlineData/emberline_head.gif (302 by 90, the ember on a dark red to
orange ground) and EmberlineData/emberline_b.gif (8 by 90, that ground, repeated behind the
header's text)."""
import os
import struct
import zlib

GREY, WHITE = (192, 192, 192), (255, 255, 255)
RED, ORANGE, YELLOW, DARK = (200, 40, 20), (240, 120, 20), (255, 210, 60), (110, 20, 10)


def ember(x, y, size):
    # A drop of flame: a circle below, narrowing to a point at the top; a yellow core.
    s = size / 16.0
    cx, cy = 7.5 * s, 10.0 * s
    dx, dy = x - cx, y - cy
    r2 = (5.2 * s) ** 2
    inside = dx * dx + dy * dy <= r2 or (y < cy and abs(dx) <= (y - 1.0 * s) * 0.55)
    if not inside or y < 1 * s:
        return None
    if dx * dx + dy * dy <= (2.2 * s) ** 2:
        return YELLOW
    if dx * dx + dy * dy > (4.2 * s) ** 2 and y >= cy:
        return DARK
    return ORANGE if y > cy - 2 * s else RED


def icon(x, y):
    return ember(x, y, 16) or GREY


def picture(x, y):
    if 8 <= x < 80 and 8 <= y < 80:
        colour = ember(x - 8, y - 8, 72)
        if colour:
            return colour
    if x >= 92 and 20 <= y < 70:
        band = (y - 20) // 10
        return [RED, ORANGE, YELLOW, ORANGE, RED][band] if (x - 92) < 120 - band * 12 else WHITE
    return WHITE


def png(path, width, height, pixel):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(data)


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "res/Emberline/bitmap")
png(os.path.join(here, "24003.png"), 16, 16, icon)
png(os.path.join(here, "24004.png"), 225, 89, picture)


def ground(y):
    # From dark red at the top to orange at the bottom.
    t = y / 89.0
    return tuple(int(DARK[i] + (ORANGE[i] - DARK[i]) * t) for i in range(3))


def head(x, y):
    if 12 <= x < 84 and 9 <= y < 81:
        colour = ember(x - 12, y - 9, 72)
        if colour:
            return colour
    return ground(y)


def gif(path, width, height, pixel):
    # Every pixel a literal code of 8 bits, a clear code before the table would need wider
    # codes: plain, and any reader takes it.
    colours = []
    indexes = []
    for y in range(height):
        for x in range(width):
            c = pixel(x, y)
            if c not in colours:
                colours.append(c)
            indexes.append(colours.index(c))
    assert len(colours) <= 128
    table = b"".join(bytes(c) for c in colours) + b"\0\0\0" * (128 - len(colours))
    codes = []
    for n, index in enumerate(indexes):
        if n % 126 == 0:
            codes.append(128)
        codes.append(index)
    codes.append(129)
    bits = 0
    count = 0
    packed = bytearray()
    for code in codes:
        bits |= code << count
        count += 8
        while count >= 8:
            packed.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    blocks = b"".join(bytes([len(packed[i:i + 255])]) + bytes(packed[i:i + 255]) for i in range(0, len(packed), 255))
    data = (b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF6, 0, 0) + table +
            b"," + struct.pack("<HHHHB", 0, 0, width, height, 0) + bytes([7]) + blocks + b"\0;")
    with open(path, "wb") as out:
        out.write(data)


data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "EmberlineData")
gif(os.path.join(data, "emberline_head.gif"), 302, 90, head)
gif(os.path.join(data, "emberline_b.gif"), 8, 90, lambda x, y: ground(y))
