#!/usr/bin/env python3
"""Draws the player roles' sprite sheets and writes their animation files.

Everything under data/image/role/<role>/ except the weapon pictures comes from
here: run it from anywhere (python3 tools/make_role_data.py) and commit what
it writes. Only the standard library is used. Each role gets:

  walk.bmp    the walking cycle, facing right; its first image is also the
              standing picture (sequence 0, looping)
  die.bmp     the figure slumping down to a heap (sequence 3, played once)
  config.dat  the animation description the game reads

The sheet paths inside config.dat are relative to the game's working
directory, as the game opens them. Magenta (255, 0, 255) is the transparent
colour of the game's sprites. Every image is FRAME_W x FRAME_H, so a player's
body keeps one size whatever it shows.
"""

import math
import os

from make_world_data import MASK, ROOT, shade
from make_world_data import Picture as BasePicture

ROLE_DIR = os.path.join(ROOT, "data", "image", "role")
FRAME_W = 32
FRAME_H = 48

# Sequence ids the game chooses: 0 to stand and walk, 3 to die.
WALK_ID = 0
DIE_ID = 3
WALK_DELAY = 4
DIE_DELAY = 6

ROLES = {
    # The human player's look.
    "soldier": {
        "skin": (230, 190, 150),
        "helmet": (60, 90, 40),
        "shirt": (80, 120, 60),
        "trousers": (70, 80, 50),
        "boots": (40, 30, 20),
    },
    # The computer players' look.
    "raider": {
        "skin": (200, 160, 120),
        "helmet": (120, 30, 30),
        "shirt": (170, 50, 40),
        "trousers": (70, 70, 80),
        "boots": (30, 30, 30),
    },
}


class Picture(BasePicture):
    """A picture that also draws the figures' round-ended limbs."""

    def round_disc(self, cx, cy, r, color, clip):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r and clip(x, y):
                    self.put(x, y, color)

    def limb(self, a, b, thickness, color, clip):
        """A thick line: discs of the limb's half thickness along a-b."""
        steps = max(int(max(abs(b[0] - a[0]), abs(b[1] - a[1])) * 2), 1)
        for i in range(steps + 1):
            t = i / steps
            self.round_disc(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, thickness / 2.0, color, clip)


# A pose is a set of named points in frame coordinates (x right, y down),
# facing right.
STANDING = {
    "head": (16, 7),
    "neck": (16, 13),
    "hip": (16, 29),
    "knee_back": (15, 38),
    "knee_front": (17, 38),
    "foot_back": (15, 46),
    "foot_front": (17, 46),
    "elbow_back": (14, 21),
    "elbow_front": (18, 21),
    "hand_back": (14, 28),
    "hand_front": (19, 28),
}

# Lying on the ground, head to the left, within the same frame.
LYING = {
    "head": (5, 42),
    "neck": (9, 43),
    "hip": (20, 44),
    "knee_back": (25, 42),
    "knee_front": (25, 45),
    "foot_back": (30, 44),
    "foot_front": (30, 46),
    "elbow_back": (12, 40),
    "elbow_front": (13, 46),
    "hand_back": (16, 39),
    "hand_front": (17, 46),
}


def walking_pose(phase):
    """The standing pose with legs and arms swung by the cycle's phase."""
    pose = dict(STANDING)
    swing = math.sin(phase * 2 * math.pi)
    lift = abs(math.cos(phase * 2 * math.pi))
    pose["knee_front"] = (17 + 3 * swing, 38 - lift)
    pose["foot_front"] = (17 + 6 * swing, 46 - 2 * max(0.0, -swing))
    pose["knee_back"] = (15 - 3 * swing, 38 - lift)
    pose["foot_back"] = (15 - 6 * swing, 46 - 2 * max(0.0, swing))
    pose["hand_front"] = (19 - 3 * swing, 28)
    pose["hand_back"] = (14 + 3 * swing, 28)
    return pose


def slumped_pose(t):
    """Between standing (t = 0) and lying (t = 1); the knees give first."""
    pose = {}
    for name, (sx, sy) in STANDING.items():
        lx, ly = LYING[name]
        # Upper body points lag behind the knees, so the figure folds.
        k = t if name.startswith(("knee", "foot")) else t * t
        pose[name] = (sx + (lx - sx) * k, sy + (ly - sy) * k)
    return pose


def draw_figure(sheet, index, pose, colors):
    left = index * FRAME_W

    def clip(x, y):
        return left <= x < left + FRAME_W and 0 <= y < FRAME_H

    def at(name):
        x, y = pose[name]
        return (left + x, y)

    # Back limbs first, darker, so the front ones stand out.
    dark = {k: shade(v, -30) for k, v in colors.items()}
    sheet.limb(at("hip"), at("knee_back"), 4, dark["trousers"], clip)
    sheet.limb(at("knee_back"), at("foot_back"), 4, dark["trousers"], clip)
    sheet.limb(at("foot_back"), at("foot_back"), 4, dark["boots"], clip)
    sheet.limb(at("neck"), at("elbow_back"), 3, dark["shirt"], clip)
    sheet.limb(at("elbow_back"), at("hand_back"), 3, dark["shirt"], clip)
    sheet.round_disc(*at("hand_back"), 1.5, dark["skin"], clip)
    # Body and head.
    sheet.limb(at("neck"), at("hip"), 8, colors["shirt"], clip)
    sheet.round_disc(*at("head"), 5, colors["skin"], clip)
    hx, hy = at("head")
    nx, ny = at("neck")
    # The helmet covers the half of the head away from the neck; the eye
    # looks the way the figure faces (a quarter turn from the neck line).
    ux, uy = hx - nx, hy - ny
    norm = math.hypot(ux, uy) or 1.0
    ux, uy = ux / norm, uy / norm
    sheet.round_disc(hx, hy, 5.5, colors["helmet"], lambda x, y: clip(x, y) and (x - hx) * ux + (y - hy) * uy > -0.5)
    sheet.round_disc(hx + 5.5 * -uy, hy + 5.5 * ux, 1.2, colors["helmet"], clip)
    sheet.put(int(round(hx - uy * 3 - ux)), int(round(hy + ux * 3 - uy)), (20, 20, 20))
    # Front limbs.
    sheet.limb(at("hip"), at("knee_front"), 4, colors["trousers"], clip)
    sheet.limb(at("knee_front"), at("foot_front"), 4, colors["trousers"], clip)
    sheet.limb(at("foot_front"), at("foot_front"), 4, colors["boots"], clip)
    sheet.limb(at("neck"), at("elbow_front"), 3, colors["shirt"], clip)
    sheet.limb(at("elbow_front"), at("hand_front"), 3, colors["shirt"], clip)
    sheet.round_disc(*at("hand_front"), 1.5, colors["skin"], clip)


def make_sheet(poses, colors, path):
    sheet = Picture(FRAME_W * len(poses), FRAME_H, MASK)
    for index, pose in enumerate(poses):
        draw_figure(sheet, index, pose, colors)
    sheet.save(path)
    return [(i * FRAME_W, 0, (i + 1) * FRAME_W, FRAME_H) for i in range(len(poses))]


def sequence_entry(seq_id, delay, loop, sheet_path, rects):
    lines = ["%d %d %d %s" % (seq_id, delay, 1 if loop else 0, sheet_path), str(len(rects))]
    lines += ["%d %d %d %d" % r for r in rects]
    return lines


def make_role(name, colors):
    folder = os.path.join(ROLE_DIR, name)
    os.makedirs(folder, exist_ok=True)
    # The walk starts from the neutral pose, which is also the standing image.
    walk = [walking_pose(i / 6.0) for i in range(6)]
    walk[0] = dict(STANDING)
    die = [slumped_pose(t) for t in (0.1, 0.3, 0.55, 0.8, 1.0)]
    walk_rects = make_sheet(walk, colors, os.path.join(folder, "walk.bmp"))
    die_rects = make_sheet(die, colors, os.path.join(folder, "die.bmp"))
    base = "image/role/%s/" % name
    lines = ["2"]
    lines += sequence_entry(WALK_ID, WALK_DELAY, True, base + "walk.bmp", walk_rects)
    lines += sequence_entry(DIE_ID, DIE_DELAY, False, base + "die.bmp", die_rects)
    with open(os.path.join(folder, "config.dat"), "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def main():
    for name, colors in ROLES.items():
        make_role(name, colors)


if __name__ == "__main__":
    main()
