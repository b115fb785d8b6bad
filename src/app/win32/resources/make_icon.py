#!/usr/bin/env python3
"""Draws Strevo's application icon and writes it as one .ico with every size Windows asks for.

    python3 make_icon.py [OUTPUT, default strevo.ico beside this script]

A television with its antenna, showing a list: the program turns a search into lists of TV
streams. The drawing is made on a 16-unit grid and drawn anew at each size, its rectangles'
edges on whole pixels, so even the 16-pixel image is sharp. Only Python's standard library:
the same icon comes out wherever it is run again.
"""
import math
import os
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 256)

ANTENNA = (0x1F, 0x5F, 0xBF)
BODY_TOP = (0x4A, 0x90, 0xF0)
BODY_BOTTOM = (0x23, 0x64, 0xD2)
SCREEN = (0x0E, 0x1A, 0x33)
BULLET = (0x39, 0xD9, 0x8A)
LINE = (0xE6, 0xEE, 0xFF)


class RoundedRect:
    def __init__(self, left, top, right, bottom, radius, colour, even=False):
        self.box = (left, top, right, bottom)
        self.radius = radius
        self.colour = colour
        # Rows of a list keep one thickness at every size: their size is rounded, not their
        # lower edge.
        self.even = even

    def placed(self, scale):
        # Edges on whole pixels; a rounding smaller than a pixel and a half only blurs.
        left, top, right, bottom = (half_up(edge * scale) for edge in self.box)
        if self.even:
            bottom = top + max(1, half_up((self.box[3] - self.box[1]) * scale))
        radius = self.radius * scale
        return Placed(
            (left, top, right, bottom),
            lambda x, y: inside_rounded(x, y, left, top, right, bottom, radius if radius >= 1.5 else 0),
            self.colour)


class Stroke:
    """A straight line with round ends, and the knob at its far end."""

    def __init__(self, start, end, width, knob, colour):
        self.start, self.end, self.width, self.knob, self.colour = start, end, width, knob, colour

    def placed(self, scale):
        (x0, y0), (x1, y1) = [(x * scale, y * scale) for x, y in (self.start, self.end)]
        half, knob = self.width * scale / 2, self.knob * scale
        box = (min(x0, x1) - knob, min(y0, y1) - knob, max(x0, x1) + knob, max(y0, y1) + knob)
        return Placed(
            tuple(int(math.floor(v)) if i < 2 else int(math.ceil(v)) for i, v in enumerate(box)),
            lambda x, y: distance_to_segment(x, y, x0, y0, x1, y1) <= half
            or math.hypot(x - x1, y - y1) <= knob,
            self.colour)


class Placed:
    def __init__(self, box, contains, colour):
        self.box, self.contains, self.colour = box, contains, colour


def half_up(value):
    """Rounds halves up, not to even, so that rows spaced evenly stay spaced evenly."""
    return math.floor(value + 0.5)


def inside_rounded(x, y, left, top, right, bottom, radius):
    if not (left <= x < right and top <= y < bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def distance_to_segment(x, y, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy))


def body_colour(y_fraction):
    return tuple(round(a + (b - a) * y_fraction) for a, b in zip(BODY_TOP, BODY_BOTTOM))


def drawing():
    """The icon in painter's order, on the 16-unit grid; None for the body's gradient."""
    shapes = [
        Stroke((8, 4.5), (4, 1.2), 1.1, 1.1, ANTENNA),
        Stroke((8, 4.5), (12, 1.2), 1.1, 1.1, ANTENNA),
        RoundedRect(3, 14, 6, 16, 0, ANTENNA),
        RoundedRect(10, 14, 13, 16, 0, ANTENNA),
        RoundedRect(0, 4, 16, 15, 2.5, None),
        RoundedRect(2, 6, 14, 13, 1, SCREEN),
    ]
    for row, length in ((7, 13), (9, 11), (11, 12)):
        shapes.append(RoundedRect(3, row, 5, row + 1, 0.5, BULLET, even=True))
        shapes.append(RoundedRect(6, row, length, row + 1, 0.5, LINE, even=True))
    return shapes


def render(size):
    """Straight RGBA rows of the icon at size x size pixels."""
    scale = size / 16
    samples = 8 if size <= 64 else 4
    offsets = [(i + 0.5) / samples for i in range(samples)]
    # Premultiplied red, green, blue and alpha per pixel.
    pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]
    body_top, body_bottom = half_up(4 * scale), half_up(15 * scale)
    for shape in drawing():
        placed = shape.placed(scale)
        left, top, right, bottom = placed.box
        for py in range(max(0, top), min(size, bottom)):
            colour = placed.colour or body_colour((py + 0.5 - body_top) / (body_bottom - body_top))
            for px in range(max(0, left), min(size, right)):
                hits = sum(placed.contains(px + ox, py + oy) for oy in offsets for ox in offsets)
                if hits == 0:
                    continue
                alpha = hits / (samples * samples)
                pixel = pixels[py * size + px]
                for channel in range(3):
                    pixel[channel] = colour[channel] / 255 * alpha + pixel[channel] * (1 - alpha)
                pixel[3] = alpha + pixel[3] * (1 - alpha)
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r, g, b, a = pixels[py * size + px]
            straight = [round(c / a * 255) if a > 0 else 0 for c in (r, g, b)]
            row += bytes(straight + [round(a * 255)])
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bitmap(size, rows):
    """The icon-directory form of a DIB: BGRA bottom-up, twice the height for the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(
        bytes(v for px in range(size) for v in (row[px * 4 + 2], row[px * 4 + 1], row[px * 4], row[px * 4 + 3]))
        for row in reversed(rows))
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for px in range(size):
            if row[px * 4 + 3] == 0:
                bits[px // 8] |= 0x80 >> (px % 8)
        mask += bits
    return header + colour + bytes(mask)


def icon_file(images):
    """An .ico: the directory, then each image (PNG for 256 pixels, as Windows expects)."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        data += image
        offset += len(image)
    return directory + entries + data


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "strevo.ico")
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png(size, rows) if size >= 256 else bitmap(size, rows)))
    with open(output, "wb") as file:
        file.write(icon_file(images))


if __name__ == "__main__":
    main()
