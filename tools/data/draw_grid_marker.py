#!/usr/bin/env python3
"""Draws the database grid's row marker (bitmap 221): a 7 x 9 asterisk, the mark of the
pending new row, on the colour RGB(255, 128, 64) that the grid draws transparent.
Run: tools/data/draw_grid_marker.py Quillmere/DBGrid/res/Quillmere/bitmap/221.png"""
import struct
import sys
import zlib

ROWS = [
    ".......",
    "...#...",
    ".#.#.#.",
    "..###..",
    "#######",
    "..###..",
    ".#.#.#.",
    "...#...",
    ".......",
]
KEY = (255, 128, 64)
INK = (0, 0, 0)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main(path):
    raw = b"".join(b"\0" + b"".join(bytes(INK if c == "#" else KEY) for c in row) for row in ROWS)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", len(ROWS[0]), len(ROWS), 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1])
