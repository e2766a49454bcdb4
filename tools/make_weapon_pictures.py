#!/usr/bin/env python3
"""Draws the weapon pictures of the player roles.

Each role folder data/image/role/<role>/ gets pistol.bmp, gun.bmp and
grenade.bmp: 24-bit BMPs, drawn pointing to the right (the game turns them
toward the aimed point and mirrors them when they point left). Magenta
(255, 0, 255) is the transparent colour of the game's sprites.

Usage: python3 tools/make_weapon_pictures.py [role ...]
Without arguments every role folder that exists under data/image/role/ is
served (tools/make_role_data.py creates them). Only the standard library is
used; commit what it writes.
"""

import os
import sys

from make_world_data import MASK, ROOT, Picture, shade

ROLE_DIR = os.path.join(ROOT, "data", "image", "role")

# The metal is the same for every role; the furniture (grip, stock, the
# grenade's body) takes the role's own colour.
STEEL = (70, 72, 78)
STEEL_LIGHT = (120, 124, 132)
STEEL_DARK = (38, 40, 44)
FURNITURE = {
    "soldier": (96, 110, 58),
    "raider": (120, 62, 36),
}
DEFAULT_FURNITURE = (90, 80, 70)


def pistol(furniture):
    p = Picture(20, 10, MASK)
    p.fill(3, 1, 18, 3, STEEL)          # slide
    p.fill(3, 1, 18, 1, STEEL_LIGHT)    # its top edge catches the light
    p.fill(17, 2, 19, 2, STEEL_DARK)    # muzzle
    p.fill(4, 4, 14, 4, STEEL_DARK)     # frame
    p.fill(8, 5, 10, 6, STEEL_DARK)     # trigger guard
    p.put(9, 5, MASK)
    p.fill(3, 4, 7, 9, furniture)       # grip
    p.fill(3, 4, 3, 9, shade(furniture, -30))
    return p


def gun(furniture):
    p = Picture(36, 12, MASK)
    p.fill(0, 3, 8, 8, furniture)       # stock
    p.fill(0, 3, 8, 3, shade(furniture, 30))
    p.fill(9, 3, 24, 6, STEEL)          # receiver
    p.fill(9, 3, 24, 3, STEEL_LIGHT)
    p.fill(12, 1, 20, 2, STEEL_DARK)    # carrying handle / sight rail
    p.fill(25, 4, 33, 5, STEEL_DARK)    # barrel
    p.fill(34, 3, 35, 6, STEEL)         # muzzle brake
    p.fill(16, 7, 19, 11, STEEL_DARK)   # magazine
    p.fill(11, 7, 13, 10, furniture)    # pistol grip
    p.fill(22, 7, 28, 7, furniture)     # handguard underside
    return p


def grenade(furniture):
    p = Picture(10, 12, MASK)
    p.disc(5, 7, 4, furniture)          # body
    p.disc(4, 6, 1, shade(furniture, 40))
    for x in (3, 5, 7):                 # grooves
        p.fill(x, 4, x, 10, shade(furniture, -35))
    p.fill(3, 1, 6, 2, STEEL)           # fuse head
    p.fill(7, 1, 8, 4, STEEL_LIGHT)     # lever
    p.put(2, 1, STEEL_DARK)             # pin ring
    p.put(1, 2, STEEL_DARK)
    return p


def make_role(role):
    folder = os.path.join(ROLE_DIR, role)
    os.makedirs(folder, exist_ok=True)
    furniture = FURNITURE.get(role, DEFAULT_FURNITURE)
    for name, draw in (("pistol", pistol), ("gun", gun), ("grenade", grenade)):
        draw(furniture).save(os.path.join(folder, name + ".bmp"))


def main(args):
    if args:
        roles = args
    elif os.path.isdir(ROLE_DIR):
        roles = sorted(d for d in os.listdir(ROLE_DIR) if os.path.isdir(os.path.join(ROLE_DIR, d)))
    else:
        roles = []
    for role in roles:
        # A role names one folder below image/role/, never a path.
        if not role or role in (".", "..") or "/" in role or "\\" in role:
            print("not a role name: %r" % role, file=sys.stderr)
            return 1
        make_role(role)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
