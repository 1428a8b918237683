#!/usr/bin/env python3
"""Draws the simple images of the simulated board (arrows, power key, zoom
picture) as PNG files next to this script. Run it again after changing a shape."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # supersampling per axis


def write_png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(tag, data):
        c = tag + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def inside_poly(x, y, poly):
    c = False
    n = len(poly)
    for i in range(n):
        x1, y1 = poly[i]
        x2, y2 = poly[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            c = not c
    return c


def render(w, h, shapes, colour):
    """shapes: functions (x, y) -> bool in image units; draws them in colour."""
    px = bytearray(w * h * 4)
    for y in range(h):
        for x in range(w):
            hits = 0
            for sy in range(SS):
                for sx in range(SS):
                    fx = x + (sx + 0.5) / SS
                    fy = y + (sy + 0.5) / SS
                    if any(s(fx, fy) for s in shapes):
                        hits += 1
            a = hits * 255 // (SS * SS)
            i = (y * w + x) * 4
            px[i:i + 4] = bytes((colour[0], colour[1], colour[2], a))
    return px


def poly(points):
    return lambda x, y: inside_poly(x, y, points)


def ring(cx, cy, r_out, r_in, gap_from=None, gap_to=None):
    def f(x, y):
        d = math.hypot(x - cx, y - cy)
        if not (r_in <= d <= r_out):
            return False
        if gap_from is None:
            return True
        ang = math.degrees(math.atan2(x - cx, cy - y)) % 360  # 0 = up, clockwise
        return not (ang >= gap_from or ang <= gap_to)
    return f


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


WHITE = (255, 255, 255)
GREEN = (0, 255, 0)


def arrow_left(w, h):
    return [poly([(6, h / 2), (w / 2, 6), (w / 2, h / 2 - 6), (w - 6, h / 2 - 6),
                  (w - 6, h / 2 + 6), (w / 2, h / 2 + 6), (w / 2, h - 6)])]


def mirror(shapes, w):
    return [lambda x, y, s=s: s(w - x, y) for s in shapes]


def main():
    w = h = 40
    left = arrow_left(w, h)
    write_png(os.path.join(HERE, "-07.png"), w, h, render(w, h, left, WHITE))
    write_png(os.path.join(HERE, "-08.png"), w, h, render(w, h, mirror(left, w), WHITE))
    # knob pictures of the OSD page: a turning arrow each way
    cw = [ring(20, 20, 15, 10, 300, 20), poly([(26, 2), (36, 10), (24, 16)])]
    write_png(os.path.join(HERE, "-04.png"), w, h, render(w, h, cw, GREEN))
    write_png(os.path.join(HERE, "-03.png"), w, h, render(w, h, mirror(cw, w), GREEN))
    # power key
    power = [ring(20, 22, 15, 11, 330, 30), rect(18, 3, 22, 20)]
    write_png(os.path.join(HERE, "-05.png"), w, h, render(w, h, power, WHITE))
    # left and right knob marks of the entry pages
    for name, notch in (("-01.png", 225), ("-02.png", 135)):
        a = math.radians(notch)
        nx, ny = 20 + 11 * math.sin(a), 20 - 11 * math.cos(a)
        knob = [ring(20, 20, 17, 13), lambda x, y, nx=nx, ny=ny: math.hypot(x - nx, y - ny) <= 3.5]
        write_png(os.path.join(HERE, name), w, h, render(w, h, knob, GREEN))
    # digital zoom picture: magnifier with a plus
    dz = [ring(16, 16, 12, 9), poly([(24, 26), (27, 23), (37, 33), (34, 36)]),
          rect(10, 15, 22, 17), rect(15, 10, 17, 22)]
    write_png(os.path.join(HERE, "dzoom.png"), w, h, render(w, h, dz, WHITE))


if __name__ == "__main__":
    main()
