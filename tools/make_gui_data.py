#!/usr/bin/env python3
"""Draws the status panel and guide robot pictures.

Everything under data/image/gui/ comes from here: run it from anywhere
(python3 tools/make_gui_data.py) and commit what it writes. Only the standard
library is used; the pictures are 24-bit BMPs drawing with the same helpers as
the map pictures. Magenta (255, 0, 255) is the transparent colour of sprites.

Where the panel draws them (the game places the parts at fixed points):
  back.bmp     640 x 96  at (0, 0), translucent: frame, bar troughs, icon slot
  blood.bmp    140 x 12  health bar at (128, 52), cut to the health in percent
  defend.bmp   140 x 12  defence bar at (128, 70); its size also sizes health
  gun.bmp,
  pistol.bmp,
  grenade.bmp  100 x 36  icon of the current weapon slot at (275, 15)
  bullet.bmp     6 x 16  one per round in the clip, from (392, 50) every 8 px
  ib.bmp        48 x 64  the guide robot, drawn on the screen at (10, 150)
"""

import os

from make_world_data import MASK, ROOT, Picture, shade

GUI = os.path.join(ROOT, "data", "image", "gui")

BAR_WIDTH, BAR_HEIGHT = 140, 12
ICON_WIDTH, ICON_HEIGHT = 100, 36


def rounded_panel(p, x1, y1, x2, y2, radius, fill, edge):
    """A filled box with rounded corners (outside them stays as it was)."""
    for y in range(y1, y2 + 1):
        for x in range(x1, x2 + 1):
            cx = min(max(x, x1 + radius), x2 - radius)
            cy = min(max(y, y1 + radius), y2 - radius)
            d = (x - cx) ** 2 + (y - cy) ** 2
            if d <= radius * radius:
                on_edge = d > (radius - 2) ** 2 or x in (x1, x1 + 1, x2, x2 - 1) or y in (y1, y1 + 1, y2, y2 - 1)
                p.put(x, y, edge if on_edge else fill)


def heart(p, x, y, color):
    """An 11 x 10 heart with its top-left corner at (x, y)."""
    p.disc(x + 3, y + 3, 3, color)
    p.disc(x + 7, y + 3, 3, color)
    for row in range(5):
        p.fill(x + row, y + 4 + row, x + 10 - row, y + 4 + row, color)


def shield(p, x, y, color):
    """An 11 x 12 shield with its top-left corner at (x, y)."""
    p.fill(x, y, x + 10, y + 6, color)
    for row in range(5):
        p.fill(x + 1 + row, y + 7 + row, x + 9 - row, y + 7 + row, color)
    p.line(x + 5, y + 2, x + 5, y + 9, shade(color, 70))


def back():
    p = Picture(640, 96, MASK)
    panel = (26, 32, 44)
    rounded_panel(p, 0, 0, 639, 95, 10, panel, (90, 104, 130))
    # A faint horizontal sheen over the top third.
    for y in range(3, 30):
        for x in range(3, 637):
            if p.pixels[y][x] == panel:
                p.put(x, y, shade(panel, 12 - y // 3))
    # Troughs the bars fill: one pixel of frame around each bar.
    for top in (52, 70):
        p.outline(126, top - 2, 126 + BAR_WIDTH + 3, top + BAR_HEIGHT + 1, (70, 80, 100))
        p.fill(127, top - 1, 126 + BAR_WIDTH + 2, top + BAR_HEIGHT, (12, 14, 20))
    heart(p, 110, 53, (220, 40, 40))
    shield(p, 110, 70, (60, 120, 220))
    # The weapon icon's slot.
    p.outline(271, 11, 271 + ICON_WIDTH + 7, 15 + ICON_HEIGHT + 3, (70, 80, 100))
    p.fill(272, 12, 271 + ICON_WIDTH + 6, 15 + ICON_HEIGHT + 2, (18, 22, 30))
    # Ammunition area: an underline below the reserve number and bullets.
    p.line(388, 42, 632, 42, (60, 70, 90))
    # A helmeted head at the left: the player the panel belongs to.
    p.disc(52, 50, 26, (40, 48, 62))
    p.disc(52, 54, 17, (214, 170, 130))
    for y in range(28, 50):
        for x in range(30, 75):
            if (x - 52) ** 2 + (y - 50) ** 2 <= 22 * 22:
                p.put(x, y, (70, 96, 60))
    p.fill(30, 48, 74, 50, (52, 72, 44))
    p.fill(44, 56, 48, 58, (30, 30, 30))
    p.fill(56, 56, 60, 58, (30, 30, 30))
    p.line(46, 65, 58, 65, (150, 90, 80))
    return p


def bar(base):
    p = Picture(BAR_WIDTH, BAR_HEIGHT, base)
    for y in range(BAR_HEIGHT):
        # Light on top, dark at the bottom, as if rounded.
        amount = 50 - y * 9
        p.fill(0, y, BAR_WIDTH - 1, y, shade(base, amount))
    # Notches every 14 pixels: ten steps of ten percent.
    for x in range(13, BAR_WIDTH, 14):
        p.line(x, 0, x, BAR_HEIGHT - 1, shade(base, -60))
    return p


def gun():
    p = Picture(ICON_WIDTH, ICON_HEIGHT, MASK)
    metal, dark, wood = (70, 74, 80), (36, 38, 42), (120, 80, 44)
    p.fill(6, 12, 30, 19, wood)          # stock
    p.fill(4, 10, 10, 22, wood)          # butt
    p.fill(30, 11, 70, 19, metal)        # receiver
    p.fill(70, 13, 95, 16, dark)         # barrel
    p.fill(93, 11, 95, 13, dark)         # front sight
    p.fill(40, 7, 58, 10, dark)          # carry handle
    p.fill(46, 19, 53, 31, dark)         # magazine
    p.fill(34, 19, 39, 27, wood)         # grip
    p.fill(60, 19, 72, 23, wood)         # handguard
    p.line(30, 11, 70, 11, shade(metal, 50))
    return p


def pistol():
    p = Picture(ICON_WIDTH, ICON_HEIGHT, MASK)
    metal, dark, grip = (90, 94, 100), (40, 42, 46), (60, 44, 32)
    p.fill(30, 9, 72, 17, metal)         # slide
    p.line(30, 9, 72, 9, shade(metal, 60))
    for x in range(34, 44, 3):
        p.line(x, 11, x, 16, dark)       # serrations
    p.fill(69, 7, 71, 8, dark)           # front sight
    p.fill(32, 18, 44, 31, grip)         # grip
    p.outline(44, 18, 54, 24, dark)      # trigger guard
    p.line(48, 19, 47, 23, dark)         # trigger
    return p


def grenade():
    p = Picture(ICON_WIDTH, ICON_HEIGHT, MASK)
    body = (70, 96, 52)
    p.disc(50, 21, 12, body)
    for y in (15, 21, 27):
        p.line(39, y, 61, y, shade(body, -35))
    for x in (44, 50, 56):
        p.line(x, 10, x, 32, shade(body, -35))
    p.disc(46, 17, 3, shade(body, 45))
    p.fill(46, 5, 54, 9, (120, 120, 126))    # fuse head
    p.fill(54, 6, 62, 8, (150, 150, 156))    # lever
    p.disc(43, 6, 3, (200, 200, 40))         # pin ring
    p.disc(43, 6, 1, MASK)
    return p


def bullet():
    p = Picture(6, 16, MASK)
    brass, copper = (214, 168, 60), (184, 100, 50)
    p.fill(1, 6, 4, 15, brass)
    p.fill(0, 14, 5, 15, shade(brass, -40))  # rim
    p.fill(1, 2, 4, 5, copper)
    p.fill(2, 0, 3, 1, copper)               # tip
    p.line(1, 6, 1, 13, shade(brass, 40))
    return p


def robot():
    p = Picture(48, 64, MASK)
    shell, dark, eye = (170, 180, 196), (70, 78, 92), (80, 220, 255)
    p.line(24, 2, 24, 8, dark)               # antenna
    p.disc(24, 2, 2, (240, 60, 60))
    p.fill(10, 9, 37, 28, shell)             # head
    p.outline(10, 9, 37, 28, dark)
    p.fill(14, 13, 33, 22, (30, 36, 48))     # visor
    p.disc(19, 17, 2, eye)
    p.disc(28, 17, 2, eye)
    p.line(19, 25, 28, 25, dark)             # mouth grille
    p.fill(21, 29, 26, 31, dark)             # neck
    p.fill(8, 32, 39, 52, shell)             # body
    p.outline(8, 32, 39, 52, dark)
    p.fill(16, 37, 31, 45, (60, 140, 90))    # chest panel
    p.disc(20, 41, 1, (200, 255, 200))
    p.disc(27, 41, 1, (255, 220, 120))
    p.fill(2, 34, 7, 48, dark)               # arms
    p.fill(40, 34, 45, 48, dark)
    p.fill(12, 53, 18, 61, dark)             # legs
    p.fill(29, 53, 35, 61, dark)
    p.fill(10, 61, 20, 63, (40, 44, 52))     # feet
    p.fill(27, 61, 37, 63, (40, 44, 52))
    return p


def main():
    os.makedirs(GUI, exist_ok=True)
    pictures = {
        "back.bmp": back(),
        "blood.bmp": bar((200, 30, 30)),
        "defend.bmp": bar((40, 100, 210)),
        "gun.bmp": gun(),
        "pistol.bmp": pistol(),
        "grenade.bmp": grenade(),
        "bullet.bmp": bullet(),
        "ib.bmp": robot(),
    }
    for name, picture in pictures.items():
        picture.save(os.path.join(GUI, name))
        print("wrote", os.path.relpath(os.path.join(GUI, name), ROOT))


if __name__ == "__main__":
    main()
