#!/usr/bin/env python3
"""Draws the program's icon and writes it as app/resources/setup.ico.

The icon is a box (the package) with an arrow pointing down into it (the
installation), drawn at 16, 32 and 48 pixels from the same shapes. The 16
pixel image is a plain bitmap; the larger ones are stored as PNG, which
Windows reads in icons since Vista and which keeps them a tenth of the size
(the icon goes into every setup.exe). The output depends on nothing but
this script, so running it again gives the same bytes; the .ico is checked
in and only made again when the drawing changes.
"""
import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 32, 48)
BOX_FRONT = (40, 96, 176)
BOX_TOP = (96, 150, 224)
BOX_EDGE = (16, 40, 88)
ARROW = (32, 160, 64)
ARROW_EDGE = (16, 80, 32)


def shapes(x, y):
    """The colour at (x, y) in a 1 x 1 square (y downwards), or None."""
    # The arrow: a shaft and a head, above and over the box's top.
    shaft = 0.42 <= x <= 0.58 and 0.04 <= y <= 0.40
    head = 0.40 <= y <= 0.62 and abs(x - 0.5) <= 0.26 * (0.62 - y) / 0.22
    if shaft or head:
        near_edge = (shaft and (x < 0.46 or x > 0.54)) or (head and abs(x - 0.5) > 0.26 * (0.62 - y) / 0.22 - 0.05)
        return ARROW_EDGE if near_edge else ARROW
    # The box: a lid band and a front.
    if 0.10 <= x <= 0.90 and 0.46 <= y <= 0.96:
        edge = x < 0.15 or x > 0.85 or y > 0.91 or abs(y - 0.60) < 0.025
        if edge:
            return BOX_EDGE
        return BOX_TOP if y < 0.60 else BOX_FRONT
    return None


def pixels(size):
    """Rows top-down of (r, g, b, alpha) tuples."""
    samples = 4  # 4 x 4 samples per pixel smooth the edges
    rows = []
    for row in range(size):
        line = []
        for col in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    colour = shapes((col + (sx + 0.5) / samples) / size,
                                    (row + (sy + 0.5) / samples) / size)
                    if colour:
                        covered += 1
                        for i in range(3):
                            total[i] += colour[i]
            if covered:
                r, g, b = (total[i] // covered for i in range(3))
                alpha = covered * 255 // (samples * samples)
            else:
                r = g = b = alpha = 0
            line.append((r, g, b, alpha))
        rows.append(line)
    return rows


def bitmap_image(size):
    """BITMAPINFOHEADER, BGRA rows bottom-up, AND mask."""
    rows = [bytes(v for r, g, b, a in line for v in (b, g, r, a))
            for line in reversed(pixels(size))]
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # alpha decides; the mask shows all
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         size * size * 4 + len(mask), 0, 0, 0, 0)
    return header + b"".join(rows) + mask


def png_image(size):
    """An RGBA PNG, compressed at a fixed level so the bytes never vary."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + bytes(v for px in line for v in px) for line in pixels(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon():
    images = [bitmap_image(size) if size == 16 else png_image(size) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main():
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else (
        Path(__file__).resolve().parent.parent / "app" / "resources" / "setup.ico")
    target.write_bytes(icon())
    print(f"{target}: {target.stat().st_size} bytes")


if __name__ == "__main__":
    main()
