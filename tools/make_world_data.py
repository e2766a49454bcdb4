#!/usr/bin/env python3
"""Draws the map object pictures and writes the demo map.

Everything under data/image/object/ and data/maps/demo.map comes from here:
run it from anywhere (python3 tools/make_world_data.py) and commit what it
writes. Only the standard library is used; the pictures are 24-bit BMPs and
the map is in exactly the text the map editor saves. Magenta (255, 0, 255) is
the transparent colour of the game's sprites.
"""

import os
import random
import struct

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DATA = os.path.join(ROOT, "data")
MASK = (255, 0, 255)


class Picture:
    def __init__(self, width, height, fill):
        self.width = width
        self.height = height
        self.pixels = [[fill] * width for _ in range(height)]

    def put(self, x, y, color):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = color

    def fill(self, x1, y1, x2, y2, color):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.put(x, y, color)

    def outline(self, x1, y1, x2, y2, color):
        for x in range(x1, x2 + 1):
            self.put(x, y1, color)
            self.put(x, y2, color)
        for y in range(y1, y2 + 1):
            self.put(x1, y, color)
            self.put(x2, y, color)

    def disc(self, cx, cy, r, color):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, color)

    def line(self, x1, y1, x2, y2, color):
        steps = max(abs(x2 - x1), abs(y2 - y1), 1)
        for i in range(steps + 1):
            self.put(round(x1 + (x2 - x1) * i / steps), round(y1 + (y2 - y1) * i / steps), color)

    def speckle(self, x1, y1, x2, y2, colors, count, rng):
        for _ in range(count):
            self.put(rng.randint(x1, x2), rng.randint(y1, y2), rng.choice(colors))

    def save(self, path):
        row_size = (self.width * 3 + 3) & ~3
        image_size = row_size * self.height
        header = struct.pack("<2sIHHI", b"BM", 54 + image_size, 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 24, 0, image_size, 2835, 2835, 0, 0)
        rows = []
        for row in reversed(self.pixels):  # bottom-up
            data = b"".join(struct.pack("BBB", b, g, r) for (r, g, b) in row)
            rows.append(data + b"\0" * (row_size - len(data)))
        with open(path, "wb") as out:
            out.write(header + info + b"".join(rows))


def shade(color, amount):
    return tuple(max(0, min(255, c + amount)) for c in color)


def ground(rng):
    dirt = (126, 84, 48)
    p = Picture(400, 40, dirt)
    p.speckle(0, 8, 399, 39, [shade(dirt, -22), shade(dirt, 18), (150, 140, 130)], 900, rng)
    grass = (70, 150, 50)
    p.fill(0, 0, 399, 6, grass)
    for x in range(0, 400, 3):  # blades hanging over the dirt
        p.fill(x, 7, x, 7 + rng.randint(0, 3), shade(grass, -25))
    p.fill(0, 0, 399, 1, shade(grass, 40))
    return p


def wall(rng):
    mortar = (90, 90, 96)
    p = Picture(40, 200, mortar)
    for row, top in enumerate(range(0, 200, 20)):
        offset = 0 if row % 2 == 0 else -10
        for left in range(offset, 40, 20):
            stone = shade((150, 150, 158), rng.randint(-18, 18))
            p.fill(left + 1, top + 1, left + 18, top + 18, stone)
            p.fill(left + 1, top + 1, left + 18, top + 2, shade(stone, 25))
    return p


def platform(rng):
    p = Picture(160, 20, (96, 100, 110))
    p.fill(0, 0, 159, 3, (200, 205, 215))
    p.fill(0, 16, 159, 19, (60, 62, 70))
    for x in range(4, 160, 20):  # rivets and struts
        p.line(x, 4, x + 12, 15, (70, 74, 84))
        p.fill(x, 8, x + 1, 9, (220, 220, 225))
    p.outline(0, 0, 159, 19, (40, 40, 46))
    return p


def crate(size, rng):
    wood = (178, 124, 62)
    p = Picture(size, size, wood)
    for y in range(0, size, 6):
        p.fill(0, y, size - 1, y, shade(wood, -30))
    band = max(4, size // 8)
    dark = (110, 72, 34)
    p.fill(0, 0, size - 1, band - 1, dark)
    p.fill(0, size - band, size - 1, size - 1, dark)
    p.fill(0, 0, band - 1, size - 1, dark)
    p.fill(size - band, 0, size - 1, size - 1, dark)
    for i in range(-1, 2):
        p.line(band, band + i, size - band - 1, size - band - 1 + i, dark)
    p.outline(0, 0, size - 1, size - 1, (60, 38, 16))
    return p


def bush(rng):
    p = Picture(64, 32, MASK)
    leaf = (50, 128, 46)
    for cx, cy, r in [(14, 20, 11), (32, 14, 14), (50, 20, 12), (24, 24, 8), (42, 24, 8)]:
        p.disc(cx, cy, r, leaf)
    p.speckle(4, 4, 60, 31, [shade(leaf, 35), shade(leaf, -25)], 120, rng)
    for y in range(32):  # keep the speckles inside the leaves
        for x in range(64):
            if p.pixels[y][x] != MASK and all(
                p.pixels[y][x] != c for c in (leaf, shade(leaf, 35), shade(leaf, -25))
            ):
                p.pixels[y][x] = leaf
    return p


def tree(rng):
    p = Picture(96, 160, MASK)
    bark = (96, 64, 36)
    p.fill(40, 70, 55, 159, bark)
    p.line(48, 100, 28, 76, bark)
    p.line(49, 100, 29, 76, bark)
    leaf = (40, 112, 44)
    for cx, cy, r in [(48, 40, 32), (24, 58, 20), (72, 58, 20), (48, 70, 18)]:
        p.disc(cx, cy, r, leaf)
    for _ in range(160):
        x, y = rng.randint(0, 95), rng.randint(0, 95)
        if p.pixels[y][x] == leaf:
            p.put(x, y, shade(leaf, 30))
    return p


def number(value):
    """A number as the editor writes it: a space before a non-negative one,
    always a space after."""
    return (" " if value >= 0 else "") + str(value) + " "


def write_map(path, width, height, background, records, sizes):
    lines = [number(0), number(width) + number(height), "".join(number(c) for c in background), number(len(records))]
    for name, layer, object_type, x, y in records:
        w, h = sizes[name]
        lines.append(name)
        lines.append("".join(number(v) for v in (layer, object_type, x, y, 0, 0, w, h)))
    lines.append("Gridsmith for Brenmoor 1.0")
    with open(path, "w", newline="") as out:
        out.write("".join(line + "\r\n" for line in lines))


# A level three screens wide and a third higher than the screen, so the
# camera scrolls both ways: walls at both ends, a ground of six tiles,
# platforms to climb and crates to stand on, with decoration behind.
#
# Every platform and crate top can be reached: a jump lifts the feet 165
# pixels (jump speed 6, gravity 0.12 a frame), and each top is at most 150
# above a surface within a jump's reach. The big crate at x 400 stands
# between the pick-up that the main script places at x 330 and the guard's
# ground: the guide speaks about the pick-up for five seconds with all keys
# dropped, so the hero that takes it must stay out of the guard's sight
# (the guard looks from its top-left corner, 48 pixels above the ground).
# The platform beside it is high enough for a hero on the crate to walk
# under it, and low enough to be jumped onto from the crate.
DEMO = [
    ("tree.bmp", 0, 1, 300, 600),
    ("tree.bmp", 0, 1, 1250, 600),
    ("tree.bmp", 0, 1, 2000, 600),
    ("bush.bmp", 0, 1, 700, 728),
    ("bush.bmp", 0, 1, 1600, 728),
] + [("ground.bmp", 1, 0, x, 760) for x in range(0, 2400, 400)] + [
    ("wall.bmp", 1, 0, 0, 360),
    ("wall.bmp", 1, 0, 0, 560),
    ("wall.bmp", 1, 0, 2360, 360),
    ("wall.bmp", 1, 0, 2360, 560),
    ("platform.bmp", 1, 0, 500, 600),
    ("platform.bmp", 1, 0, 760, 540),
    ("platform.bmp", 1, 0, 1060, 440),
    ("platform.bmp", 1, 0, 1380, 540),
    ("platform.bmp", 1, 0, 1700, 640),
    ("platform.bmp", 1, 0, 1960, 500),
    ("crate_large.bmp", 1, 0, 400, 680),
    ("crate.bmp", 1, 0, 1000, 720),
    ("crate.bmp", 1, 0, 1040, 720),
    ("crate.bmp", 1, 0, 1020, 680),
    ("crate.bmp", 1, 0, 1500, 720),
    ("crate_large.bmp", 1, 0, 1820, 680),
    ("crate.bmp", 1, 0, 2140, 720),
    ("bush.bmp", 2, 1, 2220, 728),
]


def main():
    rng = random.Random(2026)
    pictures = {
        "ground.bmp": ground(rng),
        "wall.bmp": wall(rng),
        "platform.bmp": platform(rng),
        "crate.bmp": crate(40, rng),
        "crate_large.bmp": crate(80, rng),
        "bush.bmp": bush(rng),
        "tree.bmp": tree(rng),
    }
    folder = os.path.join(DATA, "image", "object")
    os.makedirs(folder, exist_ok=True)
    for name, picture in pictures.items():
        picture.save(os.path.join(folder, name))
    os.makedirs(os.path.join(DATA, "maps"), exist_ok=True)
    sizes = {name: (p.width, p.height) for name, p in pictures.items()}
    write_map(os.path.join(DATA, "maps", "demo.map"), 2400, 800, (110, 160, 220), DEMO, sizes)


if __name__ == "__main__":
    main()
