#!/usr/bin/env python3
"""Draws vorlacim.ico from the shapes of ../vorlacim.svg (an order sheet
brought back by a circular arrow) at the sizes Windows asks for. Run it again
after changing the picture: python3 make_icon.py vorlacim.ico"""
import math
import struct
import sys

NAVY, RED, GREEN, WHITE = (0, 0, 128), (192, 0, 0), (0, 128, 64), (255, 255, 255)


def segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def rounded_rect(px, py, x, y, w, h, r):
    qx = abs(px - (x + w / 2)) - w / 2 + r
    qy = abs(py - (y + h / 2)) - h / 2 + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def arc(px, py):
    # Centre (40,44), radius 14, from (40,58) clockwise round to (54,44): all
    # but the quarter towards the lower right.
    if px > 40 and py > 44:
        return min(math.hypot(px - 40, py - 58), math.hypot(px - 54, py - 44))
    return abs(math.hypot(px - 40, py - 44) - 14)


def colour_at(px, py):
    """The colour of the picture at a point of its 64 x 64 box, or None."""
    colour = None
    d = rounded_rect(px, py, 14, 8, 36, 46, 4)
    if d < 0:
        colour = WHITE
    if abs(d) <= 1.5:
        colour = NAVY
    for ax, ay, bx, by in ((22, 20, 42, 20), (22, 28, 42, 28), (22, 36, 34, 36)):
        if segment(px, py, ax, ay, bx, by) <= 1.5:
            colour = NAVY
    if arc(px, py) <= 2 or segment(px, py, 47, 40, 54, 45) <= 2 or segment(px, py, 54, 45, 59, 37) <= 2:
        colour = RED
    if (33 <= px <= 47 and 39 <= py <= 43) or (38 <= px <= 42 and 34 <= py <= 48):
        colour = GREEN
    return colour


def image(size, samples=4):
    """A 32-bit icon image: BGRA rows bottom up, then the AND mask."""
    rows = []
    for y in range(size):
        row = b""
        for x in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((x + (sx + 0.5) / samples) * 64 / size, (y + (sy + 0.5) / samples) * 64 / size)
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            n = samples * samples
            row += struct.pack("BBBB", b // a if a else 0, g // a if a else 0, r // a if a else 0, 255 * a // n)
        rows.append(row)
    pixels = b"".join(reversed(rows))
    mask = b"\0" * (((size + 31) // 32) * 4 * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def main(out):
    sizes = (16, 24, 32, 48, 64)
    images = [image(s) for s in sizes]
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        data += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(out, "wb") as f:
        f.write(data + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "vorlacim.ico")
