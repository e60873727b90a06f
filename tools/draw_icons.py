#!/usr/bin/env python3
"""Draws the application icons: a green rounded square with three rising terrace steps and a ball.

Pure standard library (zlib for PNG, PNG-in-ICO for the Windows-style icon), so the icons can be
redrawn anywhere: python3 tools/draw_icons.py icons/
"""
import struct
import sys
import zlib
from pathlib import Path

GREEN = (18, 110, 72)
WHITE = (255, 255, 255)
GOLD = (250, 196, 45)
SS = 4  # supersampling factor for smooth edges


def inside_rounded(x, y, size, radius):
    cx = min(max(x, radius), size - radius)
    cy = min(max(y, radius), size - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def colour_at(u, v):
    """Colour of the mark at unit coordinates (u, v), or None outside it."""
    if not inside_rounded(u, v, 1.0, 0.22):
        return None
    # Three terrace steps rising to the right, each a white bar.
    steps = [(0.16, 0.70, 0.84, 0.80), (0.34, 0.55, 0.84, 0.65), (0.52, 0.40, 0.84, 0.50)]
    for x0, y0, x1, y1 in steps:
        if x0 <= u <= x1 and y0 <= v <= y1:
            return WHITE
    # The ball above the lowest step.
    if (u - 0.30) ** 2 + (v - 0.42) ** 2 <= 0.11 ** 2:
        return GOLD
    return GREEN


def render(size):
    rows = []
    n = size * SS
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    c = colour_at((x * SS + sx + 0.5) / n, (y * SS + sy + 0.5) / n)
                    if c:
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                        acc[3] += 255
            covered = acc[3] // 255
            if covered:
                row += bytes([acc[0] // covered, acc[1] // covered, acc[2] // covered, acc[3] // (SS * SS)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    body = zlib.compress(b"".join(render(size)), 9)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", body) + chunk(b"IEND", b"")


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, blob in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return out + data


def main():
    target = Path(sys.argv[1] if len(sys.argv) > 1 else "icons")
    target.mkdir(parents=True, exist_ok=True)
    (target / "32x32.png").write_bytes(png(32))
    (target / "128x128.png").write_bytes(png(128))
    (target / "128x128@2x.png").write_bytes(png(256))
    (target / "icon.ico").write_bytes(ico([(32, png(32)), (256, png(256))]))


if __name__ == "__main__":
    main()
