#!/usr/bin/env python3
"""Draws the splash and About pictures and the About box's "OK" button: bitmaps 171 (splash)
and 172 (About), 508 x 287, and 174 (button, normal) and 175 (button, hot), 48 x 34.
Everything is drawn here from shapes and a small block font; nothing is taken from elsewhere.
Run: tools/data/draw_splash.py Quillmere/Components/SplashWindow/res/Quillmere/bitmap"""
import math
import os
import struct
import sys
import zlib

# A 5 x 7 block font, one string per row, "#" inked.
FONT = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    ".": [".....", ".....", ".....", ".....", ".....", ".##..", ".##.."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


class Canvas:
    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.px = [[colour] * w for _ in range(h)]

    def put(self, x, y, colour, alpha=1.0):
        if 0 <= x < self.w and 0 <= y < self.h:
            old = self.px[y][x]
            self.px[y][x] = tuple(int(round(o + (n - o) * alpha)) for o, n in zip(old, colour))

    def fill(self, x0, y0, x1, y1, colour):
        for y in range(max(y0, 0), min(y1, self.h)):
            for x in range(max(x0, 0), min(x1, self.w)):
                self.px[y][x] = colour

    def vgradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(self.h - 1, 1)
            c = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
            self.px[y] = [c] * self.w

    def round_rect(self, x0, y0, x1, y1, r, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                dx = max(x0 + r - x - 0.5, 0, x - (x1 - r) + 0.5)
                dy = max(y0 + r - y - 0.5, 0, y - (y1 - r) + 0.5)
                d = math.hypot(dx, dy)
                if d <= r - 0.5:
                    self.put(x, y, colour)
                elif d < r + 0.5:
                    self.put(x, y, colour, r + 0.5 - d)

    def text(self, x, y, s, scale, colour):
        for ch in s:
            glyph = FONT[ch]
            for gy, row in enumerate(glyph):
                for gx, c in enumerate(row):
                    if c == "#":
                        self.fill(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, colour)
            x += 6 * scale

    def text_width(self, s, scale):
        return len(s) * 6 * scale - scale

    def quill(self, cx, cy, length, colour):
        # A feather: a leaf-shaped vane along a slanted shaft, with a darker shaft line.
        ang = math.radians(-55)
        ux, uy = math.cos(ang), math.sin(ang)
        vx, vy = -uy, ux
        for y in range(self.h):
            for x in range(self.w):
                px, py = x - cx, y - cy
                t = px * ux + py * uy
                s = px * vx + py * vy
                if 0 <= t <= length:
                    half = math.sin(math.pi * (t / length) ** 0.8) * length * 0.16
                    if t < length * 0.18:
                        half = 0
                    if abs(s) < half:
                        self.put(x, y, colour, 0.9)
                    if abs(s) < 1.2:
                        self.put(x, y, (40, 40, 60))

    def png(self, path):
        raw = b"".join(b"\0" + b"".join(bytes(c) for c in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        data = b"\x89PNG\r\n\x1a\n"
        data += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
        data += chunk(b"IDAT", zlib.compress(raw, 9))
        data += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(data)


def picture(lines):
    c = Canvas(508, 287, (0, 0, 0))
    c.vgradient((34, 52, 96), (92, 120, 180))
    c.fill(0, 0, 508, 4, (240, 180, 60))
    c.fill(0, 283, 508, 287, (240, 180, 60))
    c.quill(70, 230, 190, (250, 246, 230))
    title = "QUILLMERE"
    c.text(200, 60, title, 5, (255, 255, 255))
    y = 120
    for s, scale in lines:
        c.text(200, y, s, scale, (225, 232, 250))
        y += 10 * scale
    return c


def button(fill, edge):
    c = Canvas(48, 34, (92, 120, 180))
    c.round_rect(0, 0, 48, 34, 8, edge)
    c.round_rect(2, 2, 46, 32, 6, fill)
    w = c.text_width("OK", 3)
    c.text((48 - w) // 2, (34 - 21) // 2, "OK", 3, (30, 40, 70))
    return c


def main(folder):
    os.makedirs(folder, exist_ok=True)
    picture([("AN IDE FOR PHP", 2), ("WEB DEVELOPMENT", 2), ("LOADING...", 2)]).png(os.path.join(folder, "171.png"))
    picture([("AN IDE FOR PHP", 2), ("WEB DEVELOPMENT", 2)]).png(os.path.join(folder, "172.png"))
    button((214, 222, 240), (60, 70, 110)).png(os.path.join(folder, "174.png"))
    button((255, 226, 140), (200, 130, 30)).png(os.path.join(folder, "175.png"))


if __name__ == "__main__":
    main(sys.argv[1])
