#!/usr/bin/env python3
"""Writes the skin of the gray dialog frame, BMP_GRAY_DIALOG.bmp: 54 x 18 pixels, 8 bits per
pixel with a 255-entry palette.

  x 0..47, y 0..15   three 16 x 16 close-button pictures: normal, pointer over, pressed
  x 0..47, y 16..17  key colour (unused)
  x 48..52           the frame corners, 5 x 4 each: top-left at y 0, bottom-left at y 5,
                     top-right at y 9, bottom-right at y 14; key colour at y 4 and y 13
  x 53               the caption background column

The corners hold the key colour outside their rounded outline; the edge patterns are cut from
the corners (outer line dark, then two blues), so edges and corners meet without a seam.
Usage: make_gray_dialog.py [OUTPUT]
"""
import struct
import sys

W, H = 54, 18
KEY = (26, 8, 51)
DARK, MID, INNER = (36, 44, 128), (104, 122, 212), (79, 90, 195)


def caption_column():
    top, row15, bottom = (144, 165, 226), (126, 144, 217), (79, 90, 195)
    column = [tuple(round(a + (b - a) * y / 15) for a, b in zip(top, row15)) for y in range(16)]
    return column + [row15, bottom]


# Corner pieces as rows of K (key), D (dark outer line), M and I (the blues, outside in).
TOP_LEFT = ["KKKKD",
            "KKDDM",
            "KDMMI",
            "KDMII"]
BOTTOM_LEFT = ["DMIII",
               "KDMII",
               "KKDMM",
               "KKKKD"]
SHADES = {"K": KEY, "D": DARK, "M": MID, "I": INNER}


def mirrored(rows):
    return [row[::-1] for row in rows]


def close_picture(variant, background):
    """A rounded square with an X; variant 0 normal, 1 pointer over (lightest), 2 pressed."""
    border = [(52, 62, 150), (70, 84, 176), (30, 36, 110)][variant]
    face = [(96, 112, 204), (150, 166, 236), (64, 76, 170)][variant]
    cross = [(240, 242, 252), (255, 255, 255), (200, 206, 236)][variant]
    picture = []
    for y in range(16):
        row = []
        for x in range(16):
            inside = 1 <= x <= 14 and 1 <= y <= 14
            corner = (x in (1, 14)) and (y in (1, 14))
            edge = x in (1, 14) or y in (1, 14)
            if not inside or corner:
                row.append(background[y])
            elif edge:
                row.append(border)
            elif 4 <= x <= 11 and (x == y or x == 15 - y or x == y + 1 or x + 1 == 15 - y):
                row.append(cross)
            else:
                row.append(face)
        picture.append(row)
    return picture


def skin():
    column = caption_column()
    pixels = [[KEY] * W for _ in range(H)]
    for i in range(3):
        for y, row in enumerate(close_picture(i, column)):
            pixels[y][16 * i:16 * i + 16] = row
    for top, rows in ((0, TOP_LEFT), (5, BOTTOM_LEFT), (9, mirrored(TOP_LEFT)),
                      (14, mirrored(BOTTOM_LEFT))):
        for y, row in enumerate(rows):
            pixels[top + y][48:53] = [SHADES[c] for c in row]
    for y in range(H):
        pixels[y][53] = column[y]
    return pixels


def bmp(pixels):
    palette = sorted({c for row in pixels for c in row})
    assert len(palette) <= 255
    palette += [(0, 0, 0)] * (255 - len(palette))
    index = {c: i for i, c in reversed(list(enumerate(palette)))}
    stride = (W + 3) & ~3
    rows = b"".join(bytes(index[c] for c in row) + bytes(stride - W) for row in reversed(pixels))
    palette_bytes = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(palette_bytes)
    header = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 0, len(rows), 2835, 2835, 255, 0)
    return header + info + palette_bytes + rows


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "BMP_GRAY_DIALOG.bmp"
    with open(out, "wb") as f:
        f.write(bmp(skin()))
