#!/usr/bin/env python3
"""Draws the program's small pictures as PNG files into the folder given (default: this one).

  lumvex-16.png, lumvex-32.png, lumvex-48.png  the program icon: a grid of address cells, in use
                                               (orange) and free (light green), on dark slate
  lumvex-64.png                                the 32-pixel icon at twice the resolution
  search-32.png, close-32.png                  the two 32 x 32 button pictures, a magnifier and a
                                               cross, on the key colour fuchsia (transparent)
  search-64.png, close-64.png                  the same at twice the resolution, for screens of
                                               two device pixels per pixel

  lumvex.svg                                   the program icon, scalable, as the 48-pixel one

Hard edges only: the button pictures go into an image list with one transparent colour.
Usage: draw_icons.py [FOLDER]
"""
import math
import os
import struct
import sys
import zlib

SLATE = (47, 59, 69)
IN_USE = (255, 128, 0)
FREE = (175, 255, 162)
KEY = (255, 0, 255)
INK = (38, 50, 64)
LENS = (190, 222, 245)
CROSS = (176, 32, 32)

# Cells in use, row by row, of the 3 x 3 and the 4 x 4 grid.
USED_3 = ["X.X", ".XX", "X.."]
USED_4 = ["X.XX", ".X..", "XX.X", "..X."]


def write_png(path, pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def icon_cells(size):
    """(left, top, side, colour) of each cell; border, cell and gap fill the size exactly."""
    used = USED_3 if size == 16 else USED_4
    n = len(used)
    border, cell, gap = {16: (1, 4, 1), 32: (1, 6, 2), 48: (3, 9, 2), 64: (2, 12, 4)}[size]
    assert 2 * border + n * cell + (n - 1) * gap == size
    for row in range(n):
        for col in range(n):
            colour = IN_USE if used[row][col] == "X" else FREE
            yield border + col * (cell + gap), border + row * (cell + gap), cell, colour


def program_icon(size):
    pixels = [[SLATE] * size for _ in range(size)]
    for left, top, side, colour in icon_cells(size):
        for y in range(top, top + side):
            for x in range(left, left + side):
                pixels[y][x] = colour
    return pixels


def program_svg():
    hex_of = "#{:02x}{:02x}{:02x}".format
    rects = "".join(f'  <rect x="{x}" y="{y}" width="{s}" height="{s}" fill="{hex_of(*c)}"/>\n'
                    for x, y, s, c in icon_cells(48))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">\n'
            f'  <rect width="48" height="48" fill="{hex_of(*SLATE)}"/>\n{rects}</svg>\n')


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def magnifier(scale=1):
    """In the coordinates of the 32-pixel picture, sampled at scale pixels per unit."""
    cx, cy, outer, inner = 13.0, 13.0, 10.5, 7.5
    size = 32 * scale
    pixels = [[KEY] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            px, py = (x + 0.5) / scale, (y + 0.5) / scale
            r = math.hypot(px - cx, py - cy)
            if r <= inner:
                pixels[y][x] = LENS
            elif r <= outer:
                pixels[y][x] = INK
            elif distance_to_segment(px, py, 20.5, 20.5, 28.5, 28.5) <= 2.6:
                pixels[y][x] = INK
    return pixels


def cross(scale=1):
    size = 32 * scale
    pixels = [[KEY] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            px, py = (x + 0.5) / scale, (y + 0.5) / scale
            if (distance_to_segment(px, py, 8, 8, 24, 24) <= 2.9
                    or distance_to_segment(px, py, 24, 8, 8, 24) <= 2.9):
                pixels[y][x] = CROSS
    return pixels


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for size in (16, 32, 48, 64):
        write_png(os.path.join(folder, f"lumvex-{size}.png"), program_icon(size))
    with open(os.path.join(folder, "lumvex.svg"), "w") as f:
        f.write(program_svg())
    for scale in (1, 2):
        write_png(os.path.join(folder, f"search-{32 * scale}.png"), magnifier(scale))
        write_png(os.path.join(folder, f"close-{32 * scale}.png"), cross(scale))


if __name__ == "__main__":
    main()
