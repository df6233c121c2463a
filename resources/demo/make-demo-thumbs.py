#!/usr/bin/env python3
"""Draws the six demo pictures of the sample project's report: plain, neutral landscapes (a sky
gradient, a horizon band and a sun disc) in a colour of their own, 320 by 180 pixels, as PNG.
Run from this folder; the pictures are kept in the repository."""
import struct
import zlib

W, H = 320, 180
PICTURES = {
    "demo-thumb-apnews": ((70, 110, 160), (180, 200, 220), (60, 70, 80)),
    "demo-thumb-reuters": ((40, 60, 90), (120, 150, 170), (30, 60, 80)),
    "demo-thumb-bbc": ((150, 80, 40), (240, 170, 90), (70, 50, 40)),
    "demo-thumb-afp": ((90, 40, 50), (200, 120, 110), (60, 40, 40)),
    "demo-thumb-nbc": ((60, 90, 70), (170, 200, 170), (50, 70, 50)),
    "demo-thumb-getty": ((100, 100, 130), (210, 210, 225), (80, 80, 90)),
}


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def draw(top, bottom, ground):
    rows = []
    sun = (W * 0.7, H * 0.35, H * 0.12)
    for y in range(H):
        row = bytearray([0])
        for x in range(W):
            horizon = H * 0.65 + 10 * ((x / W) - 0.5) ** 2 * 4
            if y > horizon:
                colour = mix(ground, (20, 20, 20), (y - horizon) / (H - horizon))
            elif (x - sun[0]) ** 2 + (y - sun[1]) ** 2 < sun[2] ** 2:
                colour = (250, 240, 210)
            else:
                colour = mix(top, bottom, y / horizon)
            row += bytes(colour)
        rows.append(bytes(row))
    return b"".join(rows)


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


for name, colours in PICTURES.items():
    with open(name + ".png", "wb") as out:
        out.write(png(draw(*colours)))
