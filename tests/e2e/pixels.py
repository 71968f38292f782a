#!/usr/bin/env python3
"""Reads pixels of a binary PPM screenshot of the main window.

pixels.py cells SHOT X Y [SCALE]  one line per grid cell: host number and RRGGBB of its fill
                                  (SCALE: device pixels per window pixel, default 1)
pixels.py region SHOT X Y W H     a digest of the pixels of a rectangle
pixels.py corners SHOT X Y        one line per grid cell: host number and RRGGBB of its top
                                  right pixel (where a conflict is marked)
pixels.py dhcp SHOT X Y           one line per grid cell: host number and RRGGBB of a pixel on
                                  the rising lines of a DHCP hatch only, one on the falling
                                  lines only, and one of the suggested address's bar
pixels.py count SHOT X Y W H RGB  how many pixels of a rectangle have the colour RRGGBB
pixels.py pixel SHOT X Y          RRGGBB of one pixel
pixels.py blocks SHOT X Y W H     how many 2 x 2 blocks of a rectangle are not of one colour
pixels.py column SHOT X Y H       RRGGBB of the pixels from (X, Y) down, one a line
pixels.py names SHOT X Y HOST...  one line per host: its number and how many black pixels the
                                  lower half of its cell has (where a cell in use shows a name)
pixels.py shapes SHOT X Y W H RGB how many separate shapes the pixels of a rectangle that are not
                                  of the colour RRGGBB make, each pixel joined to its 8 neighbours
pixels.py columns SHOT X Y W H RGB the widths of the runs of columns of a rectangle that hold a
                                  pixel not of the colour RRGGBB, and of the blank runs between
                                  them, left to right: "ink 2", "gap 1", ...
pixels.py finest SHOT X Y W H     the longest run of columns, or of rows, of a rectangle in
                                  which each differs from the one before: a picture drawn in
                                  window pixels and enlarged s times repeats a column or a row
                                  at least every ceil(s / (s - 1)) + 1, so its run is at most
                                  ceil(s / (s - 1)) (2 at twice the size, 3 at 1.5 times)
pixels.py changed SHOT OTHER TOP the box X Y W H of the pixels that differ between two shots of
                                  one size, from row TOP down (nothing when none differs)
X, Y: the top-left corner of the window's client area on the screen (for pixel, a point).
"""
import hashlib
import sys

GRID_TOP, CELL_W, CELL_H, COLS, ROWS = 171, 60, 32, 15, 17
NAME_TOP = 16  # a cell's name line starts below its number's


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:  # magic, width, height, maximum, each after blanks or comments
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:]


def pixel(image, x, y):
    width, height, rgb = image
    if not (0 <= x < width and 0 <= y < height):
        sys.exit(f"pixel {x},{y} is off the screen")
    i = (y * width + x) * 3
    return rgb[i:i + 3].hex()


def changed(first, second, top):
    width, height, a = first
    b = second[2]
    xs, ys = [], []
    for y in range(top, height):
        row = slice(y * width * 3, (y + 1) * width * 3)
        if a[row] == b[row]:
            continue
        ys.append(y)
        xs.extend(x for x in range(width) if a[(y * width + x) * 3:(y * width + x) * 3 + 3] !=
                  b[(y * width + x) * 3:(y * width + x) * 3 + 3])
    if xs:
        print(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def main(argv):
    if argv[1] == "changed":
        changed(read_ppm(argv[2]), read_ppm(argv[3]), int(argv[4]))
        return
    image = read_ppm(argv[2])
    x0, y0 = int(argv[3]), int(argv[4])
    if argv[1] == "dhcp":
        for row in range(ROWS):
            for col in range(COLS):
                x = x0 + col * (CELL_W + 1)
                y = y0 + GRID_TOP + row * (CELL_H + 1)
                print(row * COLS + col + 1,
                      *(pixel(image, x + dx, y + dy) for dx, dy in ((29, 31), (37, 31), (30, 28))))
    elif argv[1] in ("cells", "corners"):
        # Cells: away from the text, at the right and bottom edge inside the cell; corners:
        # the cell's top right pixel.
        dx, dy = (CELL_W - 2, CELL_H - 2) if argv[1] == "cells" else (CELL_W - 1, 0)
        scale = float(argv[5]) if len(argv) > 5 else 1
        for row in range(ROWS):
            for col in range(COLS):
                x = x0 + round((col * (CELL_W + 1) + dx) * scale)
                y = y0 + round((GRID_TOP + row * (CELL_H + 1) + dy) * scale)
                print(row * COLS + col + 1, pixel(image, x, y))
    elif argv[1] == "names":
        for host in map(int, argv[5:]):
            row, col = divmod(host - 1, COLS)
            left = x0 + col * (CELL_W + 1)
            top = y0 + GRID_TOP + row * (CELL_H + 1)
            print(host, sum(pixel(image, x, y) == "000000" for y in range(top + NAME_TOP, top + CELL_H)
                            for x in range(left, left + CELL_W)))
    elif argv[1] == "shapes":
        w, h, back = int(argv[5]), int(argv[6]), argv[7].lower()
        ink = {(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)
               if pixel(image, x, y) != back}
        shapes = 0
        while ink:
            shapes += 1
            stack = [ink.pop()]
            while stack:
                x, y = stack.pop()
                for n in [(x + i, y + j) for i in (-1, 0, 1) for j in (-1, 0, 1)]:
                    if n in ink:
                        ink.remove(n)
                        stack.append(n)
        print(shapes)
    elif argv[1] == "columns":
        w, h, back = int(argv[5]), int(argv[6]), argv[7].lower()
        kinds = ["ink" if any(pixel(image, x, y) != back for y in range(y0, y0 + h)) else "gap"
                 for x in range(x0, x0 + w)]
        runs = []
        for kind in kinds:
            if runs and runs[-1][0] == kind:
                runs[-1][1] += 1
            else:
                runs.append([kind, 1])
        while runs and runs[0][0] == "gap":
            runs.pop(0)
        while runs and runs[-1][0] == "gap":
            runs.pop()
        for kind, width in runs:
            print(kind, width)
    elif argv[1] == "finest":
        w, h = int(argv[5]), int(argv[6])
        grid = [[pixel(image, x, y) for x in range(x0, x0 + w)] for y in range(y0, y0 + h)]
        columns = [tuple(row[i] for row in grid) for i in range(w)]

        def longest_run(lines):
            best = run = 1
            for before, line in zip(lines, lines[1:]):
                run = run + 1 if line != before else 1
                best = max(best, run)
            return best
        print(max(longest_run(columns), longest_run([tuple(row) for row in grid])))
    elif argv[1] == "blocks":
        w, h = int(argv[5]), int(argv[6])
        print(sum(len({pixel(image, x + i, y + j) for i in (0, 1) for j in (0, 1)}) > 1
                  for y in range(y0, y0 + h, 2) for x in range(x0, x0 + w, 2)))
    elif argv[1] == "pixel":
        print(pixel(image, x0, y0))
    elif argv[1] == "column":
        for y in range(y0, y0 + int(argv[5])):
            print(pixel(image, x0, y))
    elif argv[1] == "count":
        w, h, rgb = int(argv[5]), int(argv[6]), argv[7].lower()
        print(sum(pixel(image, x, y) == rgb for y in range(y0, y0 + h) for x in range(x0, x0 + w)))
    elif argv[1] == "region":
        w, h = int(argv[5]), int(argv[6])
        digest = hashlib.sha1()
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                digest.update(pixel(image, x, y).encode())
        print(digest.hexdigest())
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
