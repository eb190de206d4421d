#!/usr/bin/env python3
"""Draws the Drupal plug-in's icon, res/Drupal/bitmap/11010.png: a 16 by 16 picture on the mask
colour red (transparent in the icon list), a blue drop with a white highlight; and the same drop
with a transparent background as the icon of the plug-in's completion entries,
res/Drupal/icon/11001.png."""
import os
import struct
import zlib

RED, BLUE, DARK, WHITE = (255, 0, 0), (0, 120, 200), (0, 70, 130), (255, 255, 255)


def pixel(x, y):
    cx, cy = 7.5, 9.5
    # The drop: a circle below, narrowing to a point at the top.
    dx, dy = x - cx, y - cy
    inside = dx * dx + dy * dy <= 20.5 or (y < cy and abs(dx) <= (y - 1) * 0.62)
    if not inside or y < 1:
        return RED
    if dx * dx + dy * dy > 13 and y >= cy:
        return DARK
    if 4 <= x <= 5 and 8 <= y <= 10:
        return WHITE
    return BLUE


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(colour_type, pixel_bytes):
    rows = b"".join(b"\0" + b"".join(pixel_bytes(x, y) for x in range(16)) for y in range(16))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, colour_type, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def rgba(x, y):
    colour = pixel(x, y)
    return bytes(colour) + (b"\0" if colour == RED else b"\xff")


here = os.path.dirname(os.path.abspath(__file__))
for name, data in (("res/Drupal/bitmap/11010.png", png(2, lambda x, y: bytes(pixel(x, y)))),
                   ("res/Drupal/icon/11001.png", png(6, rgba))):
    os.makedirs(os.path.dirname(os.path.join(here, name)), exist_ok=True)
    with open(os.path.join(here, name), "wb") as out:
        out.write(data)
