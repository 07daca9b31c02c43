#!/usr/bin/env python3
"""Draws the widget kit's two images into resources/images/ (committed; run again after a change).

CloseGlyph.png  42 x 42: a light grey cross about 18 px across, outlined in 0x333333, on a
                transparent ground (the dialogs' close button).
KorvaneLogo.png 807 x 540: the maker's mark in white on a transparent ground (the about page).

Plain Python (zlib only): shapes are sampled 4 x 4 per pixel for smooth edges.
"""
import math
import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "resources" / "images"
SUB = 4


def write_png(path, width, height, rgba_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    path.write_bytes(png)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def close_glyph():
    size, half_arm, half_bar, outline = 42, 9.0, 1.75, 1.0
    c = size / 2.0
    bars = [(c - half_arm, c - half_arm, c + half_arm, c + half_arm),
            (c - half_arm, c + half_arm, c + half_arm, c - half_arm)]
    fill, edge = (0xD9, 0xD9, 0xD9), (0x33, 0x33, 0x33)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            n_fill = n_edge = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    px, py = x + (sx + 0.5) / SUB, y + (sy + 0.5) / SUB
                    d = min(segment_distance(px, py, *b) for b in bars)
                    if d <= half_bar:
                        n_fill += 1
                    elif d <= half_bar + outline:
                        n_edge += 1
            total = n_fill + n_edge
            if total == 0:
                row += [0, 0, 0, 0]
                continue
            colour = [(fill[i] * n_fill + edge[i] * n_edge) // total for i in range(3)]
            row += colour + [round(255 * total / (SUB * SUB))]
        rows.append(row)
    write_png(OUT / "CloseGlyph.png", size, size, rows)


# The mark in the unit square: a bar and two slanted strokes (convex polygons).
MARK = [
    [(0.0, 0.0), (0.33, 0.0), (0.33, 0.12), (0.0, 0.12)],
    [(0.40, 0.0), (0.47, 0.0), (0.73, 1.0), (0.66, 1.0)],
    [(0.92, 0.0), (1.0, 0.0), (0.77, 0.83), (0.73, 0.70)],
]


def span(poly, y):
    """The x interval a horizontal line at y cuts from a convex polygon, or None."""
    xs = []
    for (ax, ay), (bx, by) in zip(poly, poly[1:] + poly[:1]):
        if (ay <= y < by) or (by <= y < ay):
            xs.append(ax + (y - ay) * (bx - ax) / (by - ay))
    return (min(xs), max(xs)) if len(xs) >= 2 else None


def logo():
    width, height = 807, 540
    box_w = 687.0
    box_h = box_w * 17.0 / 36.0  # the toolbar's proportions
    left, top = (width - box_w) / 2.0, (height - box_h) / 2.0
    polys = [[(left + x * box_w, top + y * box_h) for x, y in p] for p in MARK]
    coverage = [[0.0] * width for _ in range(height)]
    for y in range(height):
        for sy in range(SUB):
            line = y + (sy + 0.5) / SUB
            for p in polys:
                s = span(p, line)
                if s is None:
                    continue
                x0, x1 = s
                for x in range(max(0, int(x0)), min(width, int(math.ceil(x1)))):
                    overlap = min(x1, x + 1) - max(x0, x)
                    if overlap > 0:
                        coverage[y][x] += overlap / SUB
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            a = round(255 * min(1.0, coverage[y][x]))
            row += [255, 255, 255, a] if a else [0, 0, 0, 0]
        rows.append(row)
    write_png(OUT / "KorvaneLogo.png", width, height, rows)


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    close_glyph()
    logo()
