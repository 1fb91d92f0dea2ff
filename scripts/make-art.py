#!/usr/bin/env python3
"""Draws the game's own art: the atlases and the playing cards.

The atlases go to resources/atlases/ (UI.png with its sprite table UI.json, Rooms for the home
screen and the room carousel, FFAFirst and FFASecond for the casual screen, PremiumRoomCards for
the VIP rooms' screen, ArenaOne and ArenaTwo for the arena, DeveloperTools for the developer scene,
and the others), the cards to resources/Cards/, the screens' backgrounds to resources/BG/.

Plain Python (zlib and struct for the PNG), so the art is reproducible on any machine:

    python3 scripts/make-art.py [--out DIR]

The output is deterministic; commit every file it writes after a change so builds never need Python.
Every sprite with a border is meant to be nine-sliced ("spriteType": "Sliced").
"""

import argparse
import concurrent.futures
import json
import math
import os
import random
import struct
import zlib

# A card table: green felt, warm gold, cream paper, a dark wood rail.
FELT = (31, 107, 63)
FELT_DARK = (18, 70, 40)
GOLD_LIGHT = (246, 214, 128)
GOLD = (214, 166, 66)
GOLD_DARK = (138, 96, 28)
CREAM = (248, 240, 220)
CREAM_SHADE = (232, 220, 192)
WOOD = (92, 56, 30)
WOOD_DARK = (58, 34, 18)
INK = (40, 30, 20)
RED = (178, 34, 40)
GREY_LIGHT = (178, 178, 172)
GREY = (140, 140, 134)
GREY_DARK = (96, 96, 92)
PANEL = (10, 40, 26)
TITLE_BAR = (26, 84, 52)

PAD = 2  # empty pixels around each sprite, so filtering never reads a neighbour


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.px = bytearray(width * height * 4)

    def blend(self, x, y, rgb, alpha):
        """Source-over of one pixel; alpha 0..1."""
        if alpha <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        i = (y * self.width + x) * 4
        if alpha >= 1.0:
            # Opaque: the same numbers the general case gives, without its arithmetic.
            self.px[i:i + 4] = bytes((int(round(rgb[0] / 255.0 * 255)), int(round(rgb[1] / 255.0 * 255)),
                                      int(round(rgb[2] / 255.0 * 255)), 255))
            return
        da = self.px[i + 3] / 255.0
        out_a = alpha + da * (1 - alpha)
        for c in range(3):
            src = rgb[c] / 255.0
            dst = self.px[i + c] / 255.0
            v = (src * alpha + dst * da * (1 - alpha)) / out_a if out_a > 0 else 0
            self.px[i + c] = int(round(v * 255))
        self.px[i + 3] = int(round(out_a * 255))

    def png(self, filtered=False):
        """Unfiltered by default; `filtered` tries the Sub and Up row filters as well and keeps the
        smallest file, which matters for the large smooth pictures."""
        stride = self.width * 4
        rows = [bytes(self.px[y * stride:(y + 1) * stride]) for y in range(self.height)]
        candidates = [b"".join(b"\x00" + row for row in rows)]
        if filtered:
            previous = [bytes(stride)] + rows[:-1]
            candidates.append(b"".join(b"\x01" + byte_difference(row, bytes(4) + row[:-4]) for row in rows))
            candidates.append(b"".join(b"\x02" + byte_difference(row, up) for row, up in zip(rows, previous)))
        packed = min((zlib.compress(raw, 9) for raw in candidates), key=len)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", packed) + chunk(b"IEND", b"")


def byte_difference(a, b):
    """a - b byte by byte, modulo 256, on whole rows at once: the bytes as one big integer whose
    top bits are set aside so no borrow crosses into the next byte."""
    n = len(a)
    if n == 0:
        return b""
    full = (1 << (8 * n)) - 1
    high = int.from_bytes(b"\x80" * n, "big")
    x = int.from_bytes(a, "big")
    y = int.from_bytes(b, "big")
    z = ((x | high) - (y & ~high & full)) ^ ((x ^ ~y) & high & full)
    return (z & full).to_bytes(n, "big")


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def rounded_box_distance(px, py, w, h, r):
    """Signed distance from a point to a rounded rectangle at (0, 0) of size w x h."""
    cx, cy = w / 2, h / 2
    qx = abs(px - cx) - (cx - r)
    qy = abs(py - cy) - (cy - r)
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - r


def coverage(distance):
    return max(0.0, min(1.0, 0.5 - distance))


def fill_rounded(canvas, ox, oy, w, h, r, colour_at, inset=0, alpha=1.0):
    """Fills a rounded box (inset from the sprite's edge) with colour_at(x, y) per pixel."""
    for y in range(h):
        for x in range(w):
            d = rounded_box_distance(x + 0.5 - inset, y + 0.5 - inset, w - 2 * inset, h - 2 * inset,
                                     max(r - inset, 0.5))
            a = coverage(d) * alpha
            if a > 0:
                canvas.blend(ox + x, oy + y, colour_at(x, y), a)


def ring_rounded(canvas, ox, oy, w, h, r, thickness, rgb, inset=0, alpha=1.0):
    """A rounded outline `thickness` pixels wide whose outer edge lies `inset` inside the sprite."""
    for y in range(h):
        for x in range(w):
            d = rounded_box_distance(x + 0.5 - inset, y + 0.5 - inset, w - 2 * inset, h - 2 * inset,
                                     max(r - inset, 0.5))
            a = min(coverage(d), coverage(-d - thickness)) * alpha
            if a > 0:
                canvas.blend(ox + x, oy + y, rgb, a)


def button(canvas, ox, oy, size, top, bottom, edge, highlight, pressed=False):
    r = 26
    # A soft drop shadow under the face; a pressed button sits lower, so its shadow is smaller.
    shadow = 2 if pressed else 5
    fill_rounded(canvas, ox, oy + shadow, size, size - shadow, r, lambda x, y: (0, 0, 0), alpha=0.35)
    face_h = size - 6
    face_y = oy + (3 if pressed else 0)

    def face(x, y):
        return mix(top, bottom, y / face_h)

    fill_rounded(canvas, ox, face_y, size, face_h, r, face)
    ring_rounded(canvas, ox, face_y, size, face_h, r, 3, edge)
    # A glossy band just inside the top edge.
    for y in range(5, 18):
        for x in range(size):
            d = rounded_box_distance(x + 0.5 - 6, y + 0.5 - 6, size - 12, face_h - 12, r - 6)
            a = coverage(d) * (0.35 if not pressed else 0.12) * (1 - (y - 5) / 13)
            canvas.blend(ox + x, face_y + y, highlight, a)


def panel(canvas, ox, oy, size):
    r = 22
    fill_rounded(canvas, ox, oy, size, size, r, lambda x, y: PANEL, alpha=0.78)
    ring_rounded(canvas, ox, oy, size, size, r, 3, GOLD, inset=1)
    ring_rounded(canvas, ox, oy, size, size, r, 1, GOLD_DARK, inset=7, alpha=0.8)


def rimmed_plate(canvas, ox, oy, w, h, r, top, bottom, drop, foot, rule_inset, rule_alpha):
    """A plate on its drop shadow, shaded from `top` to `bottom` under a gold rim and a fine rule:
    the shadow starts `drop` pixels down and shows `foot` pixels below the plate."""
    fill_rounded(canvas, ox, oy + drop, w, h - drop, r, lambda x, y: (0, 0, 0), alpha=0.4)
    body = h - foot
    fill_rounded(canvas, ox, oy, w, body, r, lambda x, y: mix(top, bottom, y / body))
    ring_rounded(canvas, ox, oy, w, body, r, 3, GOLD, inset=1)
    ring_rounded(canvas, ox, oy, w, body, r, 1, GOLD_LIGHT, inset=rule_inset, alpha=rule_alpha)


def dialog(canvas, ox, oy, w, h, bar):
    r = 24
    fill_rounded(canvas, ox, oy + 4, w, h - 4, r, lambda x, y: (0, 0, 0), alpha=0.4)  # shadow
    body_h = h - 6

    def paper(x, y):
        if y < bar:
            return mix(TITLE_BAR, FELT_DARK, y / bar)
        return mix(CREAM, CREAM_SHADE, (y - bar) / (body_h - bar))

    fill_rounded(canvas, ox, oy, w, body_h, r, paper)
    # The gold rule under the title bar.
    for y in range(bar - 2, bar + 2):
        for x in range(4, w - 4):
            canvas.blend(ox + x, oy + y, GOLD, 1.0 if bar - 1 <= y <= bar else 0.5)
    ring_rounded(canvas, ox, oy, w, body_h, r, 4, GOLD)
    ring_rounded(canvas, ox, oy, w, body_h, r, 1, GOLD_DARK, inset=4, alpha=0.7)


def rail(canvas, ox, oy, size):
    """The wooden edge of the table with a gold inlay; the middle stays clear."""
    r = 40
    for y in range(size):
        for x in range(size):
            d = rounded_box_distance(x + 0.5, y + 0.5, size, size, r)
            a = min(coverage(d), coverage(-d - 22))
            if a > 0:
                depth = min(1.0, -d / 22) if d < 0 else 0
                canvas.blend(ox + x, oy + y, mix(WOOD, WOOD_DARK, abs(depth - 0.4) * 1.4), a)
    ring_rounded(canvas, ox, oy, size, size, r, 2, GOLD, inset=22)
    ring_rounded(canvas, ox, oy, size, size, r, 1, GOLD_LIGHT, inset=3, alpha=0.6)


def felt(canvas, ox, oy, size, rng):
    """Tileable felt: per-pixel noise blurred with wrap-around, so tiles meet without seams."""
    noise = [[rng.random() for _ in range(size)] for _ in range(size)]
    for y in range(size):
        for x in range(size):
            n = 0.0
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    n += noise[(y + dy) % size][(x + dx) % size]
            n = n / 9 - 0.5
            fibre = 0.5 * (noise[y][(x + 1) % size] - noise[y][x])
            t = 0.5 + (n + fibre * 0.3) * 1.6
            canvas.blend(ox + x, oy + y, mix(FELT_DARK, FELT, 0.62 + 0.38 * max(0.0, min(1.0, t))), 1.0)


def coverage_grid(inside, size, samples=4):
    """How much of each pixel of a size x size square an inside(u, v) test on -1..1 covers."""
    values = []
    for y in range(size):
        for x in range(size):
            hit = 0
            for sy in range(samples):
                for sx in range(samples):
                    u = ((x + (sx + 0.5) / samples) / size) * 2 - 1
                    v = ((y + (sy + 0.5) / samples) / size) * 2 - 1
                    hit += inside(u, v)
            values.append(hit / (samples * samples))
    return values


def shape_sprite(canvas, ox, oy, size, inside, rgb, samples=4):
    """A shape given by an inside(u, v) test on -1..1, anti-aliased by supersampling."""
    for i, alpha in enumerate(coverage_grid(inside, size, samples)):
        if alpha:
            canvas.blend(ox + i % size, oy + i // size, rgb, alpha)


def heart(u, v):
    v = -v * 1.05 + 0.05
    u = abs(u)
    if math.hypot(u - 0.42, v - 0.38) < 0.44:
        return 1
    return 1 if v <= 0.38 and v >= -0.9 and u <= (v + 0.9) * 0.66 else 0


def diamond(u, v):
    return 1 if abs(u) / 0.72 + abs(v) / 0.95 <= 1 else 0


def spade(u, v):
    body = heart(u * 1.25, -(v * 1.25 + 0.35))  # a heart upside down, above the stem
    stem = 1 if -0.1 <= v <= 0.92 and abs(u) <= 0.07 + max(v - 0.15, 0) * 0.36 else 0
    return 1 if body or stem else 0


def club(u, v):
    for cx, cy, r in ((0, -0.42, 0.36), (-0.42, 0.1, 0.36), (0.42, 0.1, 0.36), (0, 0, 0.24)):
        if math.hypot(u - cx, v - cy) < r:
            return 1
    return 1 if 0.0 <= v <= 0.92 and abs(u) <= 0.08 + v * 0.32 else 0


def spinner(canvas, ox, oy, size):
    """Twelve gold dots round a ring, fading behind the leading one, so a turn reads as motion."""
    dots = 12
    ring = size * 0.36
    radius = size * 0.095
    centre = size / 2
    for i in range(dots):
        angle = math.pi / 2 + i * 2 * math.pi / dots  # the brightest dot on top
        cx = centre + math.cos(angle) * ring
        cy = centre - math.sin(angle) * ring
        alpha = 1.0 - i / dots * 0.75
        rgb = mix(GOLD_LIGHT, GOLD, i / dots)
        for y in range(int(cy - radius) - 1, int(cy + radius) + 2):
            for x in range(int(cx - radius) - 1, int(cx + radius) + 2):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - radius
                canvas.blend(ox + x, oy + y, rgb, coverage(d) * alpha)


def coin(canvas, ox, oy, size):
    """A gold coin seen face on: a dark rim, a raised ring and a shine towards the top left."""
    c = size / 2
    for y in range(size):
        for x in range(size):
            dx, dy = x + 0.5 - c, y + 0.5 - c
            r = math.hypot(dx, dy)
            a = coverage(r - (c - 1))
            if a <= 0:
                continue
            if r > c - 5:
                rgb = GOLD_DARK
            elif abs(r - (c - 11)) < 2:
                rgb = mix(GOLD_DARK, GOLD, 0.45)
            else:
                shine = max(0.0, min(1.0, 0.5 - (dx + dy) / (2.2 * c)))
                rgb = mix(GOLD, GOLD_LIGHT, shine)
            canvas.blend(ox + x, oy + y, rgb, a)
    # A small raised diamond in the middle, the game's mark on its money.
    inner = size * 0.36
    shape_sprite(canvas, ox + int((size - inner) / 2), oy + int((size - inner) / 2), int(inner), diamond,
                 GOLD_DARK)


CRYSTAL_LIGHT = (190, 236, 255)
CRYSTAL = (74, 170, 232)
CRYSTAL_DARK = (28, 86, 164)


def crystal(canvas, ox, oy, size):
    """A cut gem: a flat crown over a pointed pavilion, each facet its own shade of blue."""
    top, girdle, bottom = 0.14, 0.42, 0.94  # heights as a share of the size, downwards
    for y in range(size):
        for x in range(size):
            hits = {}
            for sy in range(4):
                for sx in range(4):
                    u = (x + (sx + 0.5) / 4) / size * 2 - 1
                    v = (y + (sy + 0.5) / 4) / size
                    if top <= v <= girdle:
                        half = 0.55 + (v - top) / (girdle - top) * 0.37
                        if abs(u) > half:
                            continue
                        facet = 0 if abs(u) < 0.28 else (1 if u < 0 else 2)
                    elif girdle < v <= bottom:
                        half = 0.92 * (bottom - v) / (bottom - girdle)
                        if abs(u) > half:
                            continue
                        facet = 3 if abs(u) < half * 0.4 else (4 if u < 0 else 5)
                    else:
                        continue
                    hits[facet] = hits.get(facet, 0) + 1
            total = sum(hits.values())
            if not total:
                continue
            shades = {0: CRYSTAL_LIGHT, 1: mix(CRYSTAL_LIGHT, CRYSTAL, 0.5), 2: CRYSTAL, 3: CRYSTAL,
                      4: mix(CRYSTAL, CRYSTAL_DARK, 0.4), 5: CRYSTAL_DARK}
            rgb = [0.0, 0.0, 0.0]
            for facet, n in hits.items():
                for i in range(3):
                    rgb[i] += shades[facet][i] * n / total
            canvas.blend(ox + x, oy + y, tuple(rgb), total / 16)


def speaker(canvas, ox, oy, size):
    """A loudspeaker with two sound waves, cream on clear, for the sound switch."""
    def inside(u, v):
        if -0.78 <= u <= -0.42 and abs(v) <= 0.24:
            return 1  # the magnet
        if -0.42 <= u <= 0.02 and abs(v) <= 0.24 + (u + 0.42) * 1.25:
            return 1  # the cone
        r = math.hypot(u - 0.02, v)
        if u > 0.12 and abs(v) < (u - 0.02) * 1.1:
            for wave in (0.42, 0.72):
                if abs(r - wave) < 0.07:
                    return 1
        return 0
    shape_sprite(canvas, ox, oy, size, inside, CREAM)


def input_frame(canvas, ox, oy, w, h):
    """A text field's frame: a dark well inside a gold rule, nine-sliced."""
    r = 14
    fill_rounded(canvas, ox, oy, w, h, r, lambda x, y: mix((6, 26, 16), PANEL, y / h), alpha=0.92)
    ring_rounded(canvas, ox, oy, w, h, r, 2, GOLD, inset=1)
    ring_rounded(canvas, ox, oy, w, h, r, 1, (0, 0, 0), inset=3, alpha=0.5)


def write_atlas(out, name, canvas, sprites, filtered=False):
    """The atlas picture and its sprite table, one sprite a line."""
    with open(os.path.join(out, name + ".png"), "wb") as f:
        f.write(canvas.png(filtered))
    with open(os.path.join(out, name + ".json"), "w", encoding="utf-8") as f:
        f.write("{\"sprites\": {\n")
        f.write(",\n".join("  " + json.dumps(k) + ": " + json.dumps(v) for k, v in sprites.items()))
        f.write("\n}}\n")


def placer(sprites):
    """A function that records a sprite's rectangle (and its nine-slice border: left, bottom,
    right, top) in `sprites` and gives the spot to draw it at."""
    def place(name, x, y, w, h, border=None):
        entry = {"rect": [x + PAD, y + PAD, w, h]}
        if border:
            entry["border"] = border
        sprites[name] = entry
        return x + PAD, y + PAD
    return place


def in_app_background(w, h):
    """The server-defined dialog's own background when its definition names no picture: felt that
    darkens towards the edges, inside a gold rule."""
    canvas = Canvas(w, h)
    rng = random.Random(11)
    for y in range(h):
        for x in range(w):
            u = (x + 0.5) / w - 0.5
            v = (y + 0.5) / h - 0.5
            edge = min(1.0, math.sqrt(u * u + v * v) * 1.6)
            grain = (rng.random() - 0.5) * 0.08
            canvas.blend(x, y, mix(FELT, FELT_DARK, max(0.0, min(1.0, edge * edge + grain))), 1.0)
    ring_rounded(canvas, 0, 0, w, h, 18, 2, GOLD, inset=6, alpha=0.9)
    return canvas


def bid_card(canvas, ox, oy, w, h, paper, paper_shade, edge, ink, corner_pips=True):
    """A small playing-card face for a bid button: rounded paper with a thin rule inside its edge;
    the middle stays plain for the bid's number."""
    r = 10
    fill_rounded(canvas, ox, oy + 3, w, h - 3, r, lambda x, y: (0, 0, 0), alpha=0.3)
    face_h = h - 4
    fill_rounded(canvas, ox, oy, w, face_h, r, lambda x, y: mix(paper, paper_shade, y / face_h))
    ring_rounded(canvas, ox, oy, w, face_h, r, 2, edge)
    ring_rounded(canvas, ox, oy, w, face_h, r, 1, ink, inset=5, alpha=0.35)
    if corner_pips:
        for cx, cy in ((9, 9), (w - 12, face_h - 12)):
            for yy in range(3):
                for xx in range(3):
                    canvas.blend(ox + cx + xx, oy + cy + yy, ink, 0.6)


def bid_bubble(canvas, ox, oy, w, h, tail):
    """A cream speech bubble with its tail pointing down-left in the bottom `tail` pixels."""
    body_h = h - tail
    r = 18
    fill_rounded(canvas, ox, oy + 2, w, body_h, r, lambda x, y: (0, 0, 0), alpha=0.3)
    fill_rounded(canvas, ox, oy, w, body_h, r, lambda x, y: mix(CREAM, CREAM_SHADE, y / body_h))
    ring_rounded(canvas, ox, oy, w, body_h, r, 2, GOLD_DARK)
    # The tail: a triangle from under the body's left part down to a point.
    for y in range(tail + 2):
        t = y / float(tail + 1)
        left = 18 - 8 * t
        right = 38 - 28 * t
        for x in range(w):
            a = max(0.0, min(1.0, min(x + 0.5 - left, right - x - 0.5)))
            if a > 0:
                edge_d = min(x + 0.5 - left, right - x - 0.5)
                rgb = GOLD_DARK if edge_d < 2 or y >= tail else CREAM_SHADE
                canvas.blend(ox + x, oy + body_h - 2 + y, rgb, a)


def table_background(w, h, light_felt=FELT, dark_felt=FELT_DARK):
    """The table top behind everything: felt with a soft light in the middle, darker at the rim."""
    canvas = Canvas(w, h)
    rng = random.Random(23)
    for y in range(h):
        for x in range(w):
            u = (x + 0.5) / w - 0.5
            v = ((y + 0.5) / h - 0.5) * h / w
            light = max(0.0, min(1.0, math.sqrt(u * u + v * v) * 2.1))
            grain = (rng.random() - 0.5) * 0.06
            canvas.blend(x, y, mix(light_felt, dark_felt, max(0.0, min(1.0, light * light * 0.9 + grain))), 1.0)
    return canvas


# The other rooms' table tops, "BG/<room picture id>" (the friendly room's is 4), each felt in its
# room card's colour; "BG/1" is the casual green drawn with the atlas "UI".
TABLE_FELTS = {
    "2": ((36, 92, 150), (14, 40, 84)),
    "3": ((140, 46, 40), (72, 18, 16)),
    "4": ((26, 112, 110), (10, 54, 56)),
    "5": ((92, 44, 130), (40, 16, 66)),
    "6": ((120, 40, 104), (52, 12, 48)),
    "25": ((44, 40, 96), (14, 10, 36)),
}


def table_backgrounds(backgrounds):
    for name, (light_felt, dark_felt) in TABLE_FELTS.items():
        with open(os.path.join(backgrounds, name + ".png"), "wb") as f:
            f.write(table_background(512, 288, light_felt, dark_felt).png())


# ---- The member profile panel: its atlas "Profile" --------------------------------------------

def profile_panel_art(out):
    canvas = Canvas(256, 128)
    sprites = {}

    place = placer(sprites)

    # The card behind the panel: cream paper in a gold frame, sliced.
    x, y = place("ProfileCard", 0, 0, 96, 96, [30, 30, 30, 30])
    fill_rounded(canvas, x, y, 96, 96, 22, lambda px, py: GOLD_DARK)
    fill_rounded(canvas, x, y, 96, 96, 18, lambda px, py: mix(CREAM, CREAM_SHADE, py / 96), inset=4)
    # One stat's row: a darker strip, sliced.
    x, y = place("ProfileStatRow", 100, 0, 48, 40, [16, 16, 16, 16])
    fill_rounded(canvas, x, y, 48, 40, 12, lambda px, py: mix(CREAM_SHADE, GOLD_LIGHT, 0.35))
    ring_rounded(canvas, x, y, 48, 40, 12, 2, GOLD, alpha=0.8)
    # The close button: a red disc with a cream cross.
    x, y = place("ProfileClose", 152, 0, 48, 48)
    c = 24
    for yy in range(48):
        for xx in range(48):
            u, v = xx + 0.5 - c, yy + 0.5 - c
            canvas.blend(x + xx, y + yy, WOOD_DARK, coverage(math.hypot(u, v) - 23))
            canvas.blend(x + xx, y + yy, RED, coverage(math.hypot(u, v) - 20))
            cross = min(abs(u - v), abs(u + v)) / math.sqrt(2) - 3
            if abs(u) < 11 and abs(v) < 11:
                canvas.blend(x + xx, y + yy, CREAM, coverage(cross))
    # The stats' icons: a coin, a trophy cup and a card.
    x, y = place("ProfileCoin", 0, 100, 24, 24)
    for yy in range(24):
        for xx in range(24):
            d = math.hypot(xx + 0.5 - 12, yy + 0.5 - 12)
            canvas.blend(x + xx, y + yy, GOLD_DARK, coverage(d - 11.5))
            canvas.blend(x + xx, y + yy, GOLD, coverage(d - 9.5))
            canvas.blend(x + xx, y + yy, GOLD_LIGHT, coverage(abs(d - 6) - 1))
    x, y = place("ProfileTrophy", 28, 100, 24, 24)
    for yy in range(24):
        for xx in range(24):
            u, v = xx + 0.5 - 12, yy + 0.5
            cup = v < 13 and abs(u) < 9 - v * 0.3
            stem = 13 <= v < 19 and abs(u) < 2
            foot = 19 <= v < 23 and abs(u) < 7
            if cup or stem or foot:
                canvas.blend(x + xx, y + yy, GOLD, 1.0)
    x, y = place("ProfileCards", 56, 100, 24, 24)
    fill_rounded(canvas, x + 3, y + 1, 18, 22, 3, lambda px, py: WOOD_DARK)
    fill_rounded(canvas, x + 3, y + 1, 18, 22, 3, lambda px, py: CREAM, inset=1.5)
    shape_sprite(canvas, x + 6, y + 6, 12, spade, INK)

    write_atlas(out, "Profile", canvas, sprites)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "resources", "atlases"))
    args = parser.parse_args()

    os.makedirs(args.out, exist_ok=True)
    backgrounds = os.path.join(args.out, "..", "BG")
    os.makedirs(backgrounds, exist_ok=True)
    jobs = [(ui_art, args.out), (profile_panel_art, args.out), (avatar_art, args.out),
            (card_art, os.path.join(args.out, "..")), (rooms_art, args.out), (room_cards_art, args.out),
            (ffa_first_art, args.out), (ffa_second_art, args.out), (premium_art, args.out),
            (scores_art, args.out), (matching_art, args.out), (game_over_art, args.out)]
    jobs.append((menu_art, args.out))
    jobs.append((trump_pick_art, os.path.join(args.out, "..")))
    jobs.append((taunt_art, os.path.join(args.out, "..")))
    jobs.append((chat_art, args.out))
    jobs.append((tutorial_art, args.out))
    jobs.append((friend_invite_art, args.out))
    jobs.append((developer_tools_art, args.out))
    jobs.append((friendly_art, args.out))
    jobs += [(arena_one_art, args.out), (arena_two_art, args.out), (arena_pictures, backgrounds)]
    jobs.append((table_backgrounds, backgrounds))
    jobs += [(room_background_file, backgrounds, *picture) for picture in ROOM_BACKGROUNDS]
    devserver_art = os.path.join(here, "..", "devserver", "art")
    os.makedirs(devserver_art, exist_ok=True)
    jobs += [(popup_picture_file, devserver_art, *picture) for picture in POPUP_PICTURES]
    # The pictures are independent, so they are drawn side by side; each file's bytes stay the same.
    with concurrent.futures.ProcessPoolExecutor(max_workers=min(len(jobs), os.cpu_count() or 1)) as pool:
        for done in [pool.submit(*job) for job in jobs]:
            done.result()


# ---- The remote-configured popups' pictures, served by the development back end -------------

# (name, top colour, bottom colour, the suit drawn large, right-to-left): one picture per popup
# and language, the Arabic one mirrored so its emblem sits on the reading side.
POPUP_PICTURES = [
    (name + "-" + lang, top, bottom, suit, lang == "ar")
    for name, top, bottom, suit in (
        ("consent", (52, 96, 168), (22, 44, 92), "heart"),
        ("how-to-play", (40, 132, 84), (16, 64, 40), "spade"),
        ("game-features", (176, 104, 36), (96, 48, 16), "diamond"),
        ("optin", (120, 64, 156), (58, 28, 84), "club"))
    for lang in ("en", "ar")]


def popup_picture(top, bottom, suit, rtl, width=480, height=300):
    canvas = Canvas(width, height)
    fill_rounded(canvas, 0, 0, width, height, 28, lambda x, y: mix(top, bottom, y / height))
    ring_rounded(canvas, 0, 0, width, height, 28, 6, (236, 210, 140), inset=4)
    shapes = {"heart": heart, "spade": spade, "diamond": diamond, "club": club}
    size = 150
    ex = width - 40 - size if rtl else 40
    shape_sprite(canvas, ex, 40, size, shapes[suit], (250, 244, 228), samples=2)
    # Three text-like bars beside the emblem, on the reading side's far end.
    bx = 40 if rtl else 230
    for i, length in enumerate((210, 170, 190)):
        bar_x = bx + (210 - length if rtl else 0)
        fill_rounded(canvas, bar_x, 60 + i * 44, length, 20, 10, lambda x, y: (250, 244, 228), alpha=0.85)
    return canvas


def popup_picture_file(out, name, top, bottom, suit, rtl):
    with open(os.path.join(out, name + ".png"), "wb") as f:
        f.write(popup_picture(top, bottom, suit, rtl).png(filtered=True))


# ---- The table chat: emoticons, taunt pictures, tab icons, bubble and cooldown fill ------------

CHAT_FACE = (250, 204, 64)
CHAT_FACE_EDGE = (196, 132, 24)
CHAT_INK = (70, 40, 20)
CHAT_RED = (206, 48, 52)
CHAT_SKIN = (238, 186, 140)
CHAT_SKIN_DARK = (188, 128, 86)


def chat_disc(cx, cy, r):
    return lambda u, v: 1 if math.hypot(u - cx, v - cy) < r else 0


def chat_arc(cx, cy, r, width, lower=True):
    """A stroke along the lower (a smile) or upper (a frown) half of a circle."""
    def inside(u, v):
        d = math.hypot(u - cx, v - cy)
        return 1 if abs(d - r) < width and ((v > cy) == lower) else 0
    return inside


def chat_rect(x0, y0, x1, y1):
    return lambda u, v: 1 if x0 <= u <= x1 and y0 <= v <= y1 else 0


# Each face: (eyes, mouth) by kind; drawn in ink over a yellow disc.
CHAT_FACES = {
    "01": ("dots", "smile"), "15": ("dots", "grin"), "20": ("wink", "smile"), "22": ("hearts", "smile"),
    "27": ("dots", "frown"), "34": ("angry", "frown"), "35": ("dots", "open"), "42": ("shades", "smile"),
    "44": ("dots", "tongue"), "53": ("tears", "frown"), "59": ("closed", "flat"), "64": ("dots", "kiss"),
    "66": ("closed", "grin"), "70": ("dots", "flat"), "72": ("wide", "open"),
}


def chat_face(canvas, ox, oy, size, eyes, mouth):
    shape_sprite(canvas, ox, oy, size, chat_disc(0, 0, 0.95), CHAT_FACE_EDGE, 3)
    shape_sprite(canvas, ox, oy, size, chat_disc(0, 0, 0.86), CHAT_FACE, 3)
    for side in (-1, 1):
        ex = 0.34 * side
        if eyes == "dots":
            shape_sprite(canvas, ox, oy, size, chat_disc(ex, -0.25, 0.12), CHAT_INK, 3)
        elif eyes == "wide":
            shape_sprite(canvas, ox, oy, size, chat_disc(ex, -0.25, 0.2), (255, 255, 255), 3)
            shape_sprite(canvas, ox, oy, size, chat_disc(ex, -0.25, 0.09), CHAT_INK, 3)
        elif eyes == "wink" and side > 0:
            shape_sprite(canvas, ox, oy, size, chat_arc(ex, -0.3, 0.12, 0.04, lower=True), CHAT_INK, 3)
        elif eyes == "wink":
            shape_sprite(canvas, ox, oy, size, chat_disc(ex, -0.25, 0.12), CHAT_INK, 3)
        elif eyes == "closed":
            shape_sprite(canvas, ox, oy, size, chat_arc(ex, -0.3, 0.13, 0.045, lower=True), CHAT_INK, 3)
        elif eyes == "hearts":
            shape_sprite(canvas, ox, oy, size, lambda u, v, ex=ex: heart((u - ex) / 0.2, (v + 0.25) / 0.2),
                         CHAT_RED, 3)
        elif eyes == "angry":
            shape_sprite(canvas, ox, oy, size, chat_disc(ex, -0.2, 0.11), CHAT_INK, 3)
            shape_sprite(canvas, ox, oy, size,
                         lambda u, v, ex=ex, s=side: 1 if abs(u - ex) < 0.2 and abs((v + 0.42) - (u - ex) * 0.5 * s)
                         < 0.05 else 0, CHAT_INK, 3)
        elif eyes == "tears":
            shape_sprite(canvas, ox, oy, size, chat_disc(ex, -0.25, 0.11), CHAT_INK, 3)
            shape_sprite(canvas, ox, oy, size, chat_disc(ex, 0.05, 0.09), (90, 170, 240), 3)
    if eyes == "shades":
        shape_sprite(canvas, ox, oy, size, chat_rect(-0.62, -0.38, -0.08, -0.12), CHAT_INK, 3)
        shape_sprite(canvas, ox, oy, size, chat_rect(0.08, -0.38, 0.62, -0.12), CHAT_INK, 3)
        shape_sprite(canvas, ox, oy, size, chat_rect(-0.1, -0.32, 0.1, -0.26), CHAT_INK, 3)
    if mouth == "smile":
        shape_sprite(canvas, ox, oy, size, chat_arc(0, 0.1, 0.42, 0.06, lower=True), CHAT_INK, 3)
    elif mouth == "grin":
        shape_sprite(canvas, ox, oy, size,
                     lambda u, v: 1 if v > 0.15 and math.hypot(u, v - 0.15) < 0.5 else 0, CHAT_INK, 3)
        shape_sprite(canvas, ox, oy, size, chat_rect(-0.4, 0.16, 0.4, 0.26), (255, 255, 255), 3)
    elif mouth == "frown":
        shape_sprite(canvas, ox, oy, size, chat_arc(0, 0.72, 0.36, 0.06, lower=False), CHAT_INK, 3)
    elif mouth == "open":
        shape_sprite(canvas, ox, oy, size, chat_disc(0, 0.42, 0.2), CHAT_INK, 3)
    elif mouth == "tongue":
        shape_sprite(canvas, ox, oy, size, chat_arc(0, 0.1, 0.42, 0.06, lower=True), CHAT_INK, 3)
        shape_sprite(canvas, ox, oy, size, chat_disc(0.12, 0.6, 0.16), CHAT_RED, 3)
    elif mouth == "flat":
        shape_sprite(canvas, ox, oy, size, chat_rect(-0.32, 0.36, 0.32, 0.44), CHAT_INK, 3)
    elif mouth == "kiss":
        shape_sprite(canvas, ox, oy, size, lambda u, v: heart((u - 0.05) / 0.18, (v - 0.42) / 0.18), CHAT_RED, 3)


def chat_glove(canvas, ox, oy, size, rgb=(206, 40, 44)):
    dark = tuple(int(c * 0.7) for c in rgb)
    shape_sprite(canvas, ox, oy, size, chat_rect(-0.42, 0.35, 0.42, 0.9), (245, 245, 240), 3)
    shape_sprite(canvas, ox, oy, size, chat_disc(0.05, -0.15, 0.6), dark, 3)
    shape_sprite(canvas, ox, oy, size, chat_disc(0.05, -0.18, 0.54), rgb, 3)
    shape_sprite(canvas, ox, oy, size, chat_disc(-0.5, 0.05, 0.28), rgb, 3)
    shape_sprite(canvas, ox, oy, size, chat_disc(-0.1, -0.42, 0.16), (255, 150, 150), 3)


def chat_palm(u, v):
    if math.hypot(u / 0.5, (v - 0.25) / 0.45) < 1:
        return 1
    for i, fx in enumerate((-0.36, -0.12, 0.12, 0.36)):
        top = -0.78 + abs(fx) * 0.35
        if abs(u - fx) < 0.1 and top < v < 0.2:
            return 1
        if math.hypot(u - fx, v - top) < 0.1:
            return 1
    return 1 if abs((u + 0.55) - (v - 0.15) * 0.8) < 0.1 and -0.1 < v < 0.4 else 0


def chat_thumb(u, v):
    """A fist seen from the side with the thumb raised from its top."""
    if math.hypot(max(abs(u - 0.02) - 0.3, 0), max(abs(v - 0.32) - 0.28, 0)) < 0.14:
        return 1
    return 1 if abs(u + 0.2) < 0.15 and -0.7 < v < 0.1 or math.hypot(u + 0.2, v + 0.7) < 0.15 else 0


def chat_taunt(canvas, ox, oy, size, kind):
    shape_sprite(canvas, ox, oy, size, chat_disc(0, 0, 0.97), (40, 70, 52), 3)
    shape_sprite(canvas, ox, oy, size, chat_disc(0, 0, 0.9), (64, 112, 82), 3)
    inner = int(size * 0.8)
    ix, iy = ox + (size - inner) // 2, oy + (size - inner) // 2
    if kind == "207":
        chat_glove(canvas, ix, iy, inner)
    elif kind == "208":
        shape_sprite(canvas, ix, iy, inner, chat_palm, CHAT_SKIN_DARK, 3)
        shape_sprite(canvas, ix, iy, inner, lambda u, v: chat_palm(u * 1.08, v * 1.08), CHAT_SKIN, 3)
    elif kind == "209":
        wood, dark = (168, 104, 52), (110, 64, 28)
        for part in (chat_rect(-0.5, -0.85, -0.36, 0.85), chat_rect(0.36, -0.85, 0.5, 0.85),
                     chat_rect(-0.5, -0.1, 0.5, 0.08), chat_rect(-0.5, -0.75, 0.5, -0.6),
                     chat_rect(-0.5, -0.45, 0.5, -0.32)):
            shape_sprite(canvas, ix, iy, inner, part, wood, 3)
        shape_sprite(canvas, ix, iy, inner, chat_rect(-0.5, 0.08, 0.5, 0.16), dark, 3)
    elif kind == "210":
        shape_sprite(canvas, ix, iy, inner, chat_thumb, CHAT_SKIN_DARK, 3)
        shape_sprite(canvas, ix, iy, inner, lambda u, v: chat_thumb(u * 1.08, v * 1.08), CHAT_SKIN, 3)
        # The folded fingers' creases, so the fist reads as a hand.
        for y in (0.16, 0.34, 0.52):
            shape_sprite(canvas, ix, iy, inner, chat_rect(-0.05, y - 0.025, 0.3, y + 0.025), CHAT_SKIN_DARK, 3)
    elif kind == "211":
        shape_sprite(canvas, ix, iy, inner, chat_disc(-0.5, -0.62, 0.26), (230, 180, 40), 3)
        shape_sprite(canvas, ix, iy, inner, chat_disc(0.5, -0.62, 0.26), (230, 180, 40), 3)
        shape_sprite(canvas, ix, iy, inner, chat_disc(0, 0.05, 0.75), CHAT_RED, 3)
        shape_sprite(canvas, ix, iy, inner, chat_disc(0, 0.05, 0.6), (250, 248, 236), 3)
        shape_sprite(canvas, ix, iy, inner, chat_rect(-0.04, -0.42, 0.04, 0.08), CHAT_INK, 3)
        shape_sprite(canvas, ix, iy, inner, chat_rect(-0.04, 0.01, 0.36, 0.09), CHAT_INK, 3)
    elif kind == "212":
        half = int(inner * 0.7)
        for dx, mirror in ((0, -1), (inner - half, 1)):
            shape_sprite(canvas, ix + dx, iy + (inner - half) // 2, half,
                         lambda u, v, m=mirror: chat_palm(u * m, v), CHAT_SKIN_DARK, 3)
            shape_sprite(canvas, ix + dx, iy + (inner - half) // 2, half,
                         lambda u, v, m=mirror: chat_palm(u * m * 1.1, v * 1.1), CHAT_SKIN, 3)
        shape_sprite(canvas, ix, iy, inner, lambda u, v: 1 if abs(u) < 0.04 and -0.95 < v < -0.6 else 0,
                     (255, 240, 160), 3)


def chat_icon(canvas, ox, oy, size, kind):
    if kind == "TabCanned":
        shape_sprite(canvas, ox, oy, size, lambda u, v: 1 if math.hypot(u / 0.9, (v + 0.1) / 0.65) < 1 or (
            -0.6 < u < -0.2 and 0.3 < v < 0.9 - (u + 0.6)) else 0, CREAM, 3)
        for y in (-0.3, -0.05, 0.2):
            shape_sprite(canvas, ox, oy, size, chat_rect(-0.5, y - 0.05, 0.5, y + 0.05), INK, 3)
    elif kind == "TabEmoticon":
        chat_face(canvas, ox, oy, size, "dots", "smile")
    elif kind == "TabTaunt":
        chat_glove(canvas, ox, oy, size)


def chat_art(out):
    canvas = Canvas(1024, 512)
    sprites = {}
    place = placer(sprites)
    face = 84
    for i, (name, (eyes, mouth)) in enumerate(CHAT_FACES.items()):
        x, y = place(name, (i % 10) * (face + 2 * PAD), (i // 10) * (face + 2 * PAD), face, face)
        chat_face(canvas, x, y, face, eyes, mouth)
    taunt = 110
    for i, name in enumerate(("207", "208", "209", "210", "211", "212")):
        x, y = place(name, i * (taunt + 2 * PAD), 180, taunt, taunt)
        chat_taunt(canvas, x, y, taunt, name)
    for i, name in enumerate(("TabCanned", "TabEmoticon", "TabTaunt")):
        x, y = place(name, 700 + i * 52, 180, 48, 48)
        chat_icon(canvas, x, y, 48, name)
    x, y = place("Bubble", 0, 300, 72, 60, [24, 24, 24, 24])
    fill_rounded(canvas, x, y, 72, 60, 22, lambda px, py: CHAT_INK, 0)
    fill_rounded(canvas, x, y, 72, 60, 22, lambda px, py: CREAM, 3)
    x, y = place("Fill", 80, 300, 64, 64)
    fill_rounded(canvas, x, y, 64, 64, 14, lambda px, py: (10, 14, 12), 0, 0.62)
    # The taunt's target mark over a seat's portrait: a ring with four ticks, open in the middle so
    # the face stays seen; near white, the layout tints it.
    x, y = place("Target", 160, 300, 128, 128)
    target_mark(canvas, x, y, 128)
    write_atlas(out, "Chat", canvas, sprites)


def target_mark(canvas, ox, oy, size):
    c = size / 2

    def shader(px, py):
        dx, dy = px + 0.5 - c, py + 0.5 - c
        ring = coverage(abs(math.hypot(dx, dy) - (c - 12)) - 4)
        tick = 0.0
        if abs(dx) < 4 and (abs(dy) > c - 24 and abs(dy) < c - 2):
            tick = coverage(abs(dx) - 3.5)
        if abs(dy) < 4 and (abs(dx) > c - 24 and abs(dx) < c - 2):
            tick = max(tick, coverage(abs(dy) - 3.5))
        a = max(ring, tick)
        return (255.0, 250.0, 240.0, a) if a > 0.004 else None

    paint(canvas, ox, oy, size, size, shader)


def ui_art(out):
    canvas = Canvas(512, 512)
    sprites = {}

    place = placer(sprites)

    # Row 1: the button looks, 96 x 96 each; the corners and the shadow stay in the borders.
    x, y = place("ButtonNormal", 0, 0, 96, 96, [32, 34, 32, 30])
    button(canvas, x, y, 96, GOLD_LIGHT, GOLD, GOLD_DARK, (255, 255, 240))
    x, y = place("ButtonPressed", 100, 0, 96, 96, [32, 34, 32, 30])
    button(canvas, x, y, 96, GOLD, GOLD_DARK, WOOD_DARK, (255, 240, 200), pressed=True)
    x, y = place("ButtonDisabled", 200, 0, 96, 96, [32, 34, 32, 30])
    button(canvas, x, y, 96, GREY_LIGHT, GREY, GREY_DARK, (255, 255, 255))
    x, y = place("Panel", 300, 0, 80, 80, [28, 28, 28, 28])
    panel(canvas, x, y, 80)
    # The dialog frame: the title bar lives in the top border.
    x, y = place("Dialog", 384, 0, 120, 160, [32, 36, 32, 72])
    dialog(canvas, x, y, 120, 160, 64)

    # Row 2: the table's rail, its felt (tiled) and the four suits.
    x, y = place("Rail", 0, 164, 128, 128, [48, 48, 48, 48])
    rail(canvas, x, y, 128)
    x, y = place("Felt", 132, 164, 128, 128)
    felt(canvas, x, y, 128, random.Random(7))
    suits = [("Spade", spade, INK), ("Heart", heart, RED), ("Diamond", diamond, RED), ("Club", club, INK)]
    for i, (name, inside, rgb) in enumerate(suits):
        x, y = place(name, 264 + (i % 2) * 68, 164 + (i // 2) * 68, 64, 64)
        shape_sprite(canvas, x, y, 64, inside, rgb)
    # A small white square for plain tinted fills (dividers, shades).
    x, y = place("White", 404, 164, 8, 8)
    for yy in range(8):
        for xx in range(8):
            canvas.blend(x + xx, y + yy, (255, 255, 255), 1.0)

    # The loading overlay's spinner; it turns, so it is drawn round.
    x, y = place("Spinner", 420, 164, 64, 64)
    spinner(canvas, x, y, 64)

    # Row 3: the bid cards (live and dead) and the seats' bid bubble; the card's corners and the
    # bubble's tail stay in the borders.
    x, y = place("BidCard", 0, 304, 60, 84, [14, 16, 14, 14])
    bid_card(canvas, x, y, 60, 84, (255, 255, 255), CREAM_SHADE, GOLD_DARK, INK)
    x, y = place("dimcard-@2x", 64, 304, 60, 84, [14, 16, 14, 14])
    bid_card(canvas, x, y, 60, 84, GREY_LIGHT, GREY, GREY_DARK, GREY_DARK, corner_pips=False)
    x, y = place("BidBubble", 128, 304, 96, 76, [40, 34, 22, 20])
    bid_bubble(canvas, x, y, 96, 76, 14)

    # The welcome popup's amounts and the login screen's text fields and sound switch.
    x, y = place("Coin", 228, 304, 64, 64)
    coin(canvas, x, y, 64)
    x, y = place("Crystal", 296, 304, 64, 64)
    crystal(canvas, x, y, 64)
    x, y = place("Speaker", 364, 304, 64, 64)
    speaker(canvas, x, y, 64)
    x, y = place("InputFrame", 0, 392, 96, 56, [20, 20, 20, 20])
    input_frame(canvas, x, y, 96, 56)

    # The dialogue box's buttons use the normal button look under their own name.
    sprites["GenericBtn2"] = dict(sprites["ButtonNormal"])

    write_atlas(out, "UI", canvas, sprites)

    # Pictures of their own, outside the atlas: they are shown stretched as textures.
    pictures = os.path.join(out, "..", "UI", "Dialogs")
    os.makedirs(pictures, exist_ok=True)
    with open(os.path.join(pictures, "InAppDialogBackground.png"), "wb") as f:
        f.write(in_app_background(256, 128).png())
    # The table's background theme "BG/1", loaded as a texture.
    with open(os.path.join(out, "..", "BG", "1.png"), "wb") as f:
        f.write(table_background(512, 288).png())


# ---- The home screen and the room carousel: the atlas "Rooms" and their backgrounds -----------

PURPLE = (84, 36, 120)
PURPLE_DARK = (38, 14, 62)
PURPLE_LIGHT = (170, 112, 214)
TEAL = (22, 92, 96)
TEAL_DARK = (10, 46, 52)

# The room card backgrounds by theme picture id: frame, frame edge, the ground's top and bottom,
# the pattern's colour and its kind. 1 to 3 are the casual rooms, 4 the friendly one, 5 and 6 VIP.
ROOM_THEMES = {
    "1": ((66, 140, 214), (24, 60, 120), (40, 110, 190), (14, 46, 104), (120, 190, 250), "stripes"),
    "2": ((84, 176, 70), (30, 86, 30), (52, 140, 60), (18, 70, 34), (150, 220, 120), "dots"),
    "3": ((232, 140, 52), (130, 64, 16), (214, 110, 40), (120, 48, 18), (255, 196, 120), "waves"),
    "4": ((226, 92, 96), (120, 30, 40), (36, 132, 128), (14, 66, 70), (120, 214, 200), "lattice"),
    "5": (GOLD, GOLD_DARK, PURPLE, PURPLE_DARK, GOLD_LIGHT, "lattice"),
    "6": (PURPLE_LIGHT, PURPLE_DARK, (110, 48, 150), (30, 10, 50), GOLD, "rays"),
}
# The card layout's own size: the card makes its background pixel-perfect and then stretches it
# from that width.
CARD_W, CARD_H, CARD_BORDER = 420, 560, 64


def paint(canvas, ox, oy, w, h, shader):
    """Runs shader(x, y) -> (r, g, b, a) or None over a w x h box; the shader composes its own
    layers, so each pixel is written once (onto whatever the canvas already holds)."""
    px = canvas.px
    for y in range(h):
        for x in range(w):
            out = shader(x, y)
            if out is None or out[3] <= 0:
                continue
            i = ((oy + y) * canvas.width + ox + x) * 4
            if px[i + 3] == 0:
                px[i:i + 4] = bytes((int(out[0] + 0.5), int(out[1] + 0.5), int(out[2] + 0.5),
                                     int(min(out[3], 1.0) * 255 + 0.5)))
            else:
                canvas.blend(ox + x, oy + y, out[:3], out[3])


def over(below, rgb, a):
    """Source-over of rgb at alpha a on an (r, g, b, alpha) colour, in floats."""
    if a <= 0:
        return below
    a = min(a, 1.0)
    ba = below[3]
    out_a = a + ba * (1 - a)
    return tuple((rgb[c] * a + below[c] * ba * (1 - a)) / out_a for c in range(3)) + (out_a,)


CLEAR = (0.0, 0.0, 0.0, 0.0)


def box_distance(px, py, w, h, r):
    """rounded_box_distance, cheaper along the straight edges."""
    qx = abs(px - w / 2) - (w / 2 - r)
    qy = abs(py - h / 2) - (h / 2 - r)
    if qx > 0 and qy > 0:
        return math.hypot(qx, qy) - r
    return max(qx, qy) - r


def card_pattern(kind, x, y, w, h):
    """How strongly the theme's pattern shows at (x, y) of the card's ground, 0..1; the kinds
    stand the card's sideways stretch."""
    if kind == "stripes":
        t = ((x * 0.5 + y) / 26.0) % 1.0
        return max(0.0, min(1.0, (abs(t - 0.5) - 0.3) * 8))
    if kind == "dots":
        row = int(y // 30)
        cx = (x + (15 if row % 2 else 0)) % 30 - 15
        cy = y % 30 - 15
        return coverage(math.hypot(cx, cy) - 5.5)
    if kind == "waves":
        t = (y + 7 * math.sin(x / 22.0)) / 24.0
        return max(0.0, min(1.0, 1 - abs(t - round(t)) * 12))
    if kind == "lattice":
        u, v = x - w / 2, y - h / 2
        a, b = (u + v) / 30.0, (u - v) / 30.0
        return max(0.0, min(1.0, 1.5 - min(abs(a - round(a)), abs(b - round(b))) * 30))
    # Rays from a point above the middle.
    angle = math.atan2(y - h * 0.3, x - w / 2)
    t = (angle / (2 * math.pi) * 28) % 1.0
    return max(0.0, min(1.0, (abs(t - 0.5) - 0.22) * 4)) * max(0.0, 1 - math.hypot(x - w / 2, y - h * 0.3) / h)


def room_card(canvas, ox, oy, theme, themes=None):
    """A portrait card: a bevelled frame in the theme's colour round a ground that darkens
    downwards, the theme's pattern on it, a soft light near the top and a thin gold rule inside;
    the frame stays in the nine-slice border. `themes` other than the carousel's are VIP rooms."""
    frame, edge, top, bottom, accent, kind = (themes or ROOM_THEMES)[theme]
    w, h, r = CARD_W, CARD_H, 30
    rim = 12
    vip = theme in ("5", "6") or themes is not None
    rule = GOLD_LIGHT if vip else CREAM
    iw, ih = w - 2 * rim, h - 2 * rim

    ground_rows = [mix(top, bottom, (y + 0.5 - rim) / ih) for y in range(h)]
    strength = 0.3 if vip else 0.2

    def ground_at(px, py):
        gx, gy = px - rim, py - rim
        g = ground_rows[int(py)]
        p = card_pattern(kind, gx, gy, iw, ih) * strength
        du, dv = (gx - iw / 2) / (iw * 0.6), (gy - ih * 0.28) / (ih * 0.32)
        glow = 1 - math.sqrt(du * du + dv * dv)
        glow = glow * glow * 0.22 if glow > 0 else 0.0
        return [(g[c] + (accent[c] - g[c]) * p) * (1 - glow) + 255 * glow for c in range(3)]

    def shader(x, y):
        px, py = x + 0.5, y + 0.5
        if rim + 40 < px < w - rim - 40 and rim + 40 < py < h - rim - 40:
            return tuple(ground_at(px, py)) + (1.0,)  # well inside: the ground alone
        d = box_distance(px, py, w, h, r)
        if d > 0.5:
            return None
        out = CLEAR
        # The frame: lit along its top, shaded at its foot.
        out = over(out, mix(mix(frame, (255, 255, 255), 0.25), mix(frame, edge, 0.55), py / h), coverage(d))
        out = over(out, edge, min(coverage(d), coverage(-d - 2.5)))
        inner = box_distance(px - rim, py - rim, iw, ih, r - rim + 2)
        a = coverage(inner)
        if a > 0:
            ground = ground_at(px, py)
            shade = max(0.0, 1 + inner / 26)  # an inner shadow under the frame
            ground = mix(ground, (0, 0, 0), (1 - shade) * 0.35 if shade < 1 else 0)
            out = over(out, ground, a)
            out = over(out, rule, min(coverage(abs(inner + 9) - 1.0), 1.0) * (0.8 if vip else 0.45))
        return out

    paint(canvas, ox, oy, w, h, shader)


def tab_plate(canvas, ox, oy, w, h, selected):
    """A tab: rounded top corners, square foot; the selected one bright gold and lifted on a
    shadow, the other a dim green."""
    r = 22
    face_h = h - (8 if selected else 2)
    top, bottom = (GOLD_LIGHT, GOLD) if selected else (mix(FELT, GREY_DARK, 0.5), FELT_DARK)
    edge = GOLD_DARK if selected else (12, 48, 28)

    def shader(x, y):
        px, py = x + 0.5, y + 0.5
        out = CLEAR
        if selected:
            ds = box_distance(px, py - 6, w, face_h + r, r)
            out = over(out, (0, 0, 0), coverage(ds + 2) * 0.35 if py > 8 else 0)
        d = box_distance(px, py, w, face_h + r, r)  # the square foot lies below the picture
        if py < face_h:
            out = over(out, mix(top, bottom, py / face_h), coverage(d))
            out = over(out, edge, min(coverage(d), coverage(-d - 2.5)))
            if selected and 4 < py < face_h * 0.45:
                out = over(out, (255, 255, 240), coverage(d + 6) * 0.35 * (1 - py / (face_h * 0.45)))
        return out

    paint(canvas, ox, oy, w, h, shader)


def tabs_band(canvas, ox, oy, w, h, lit_right):
    """The band behind the tabs: dark wood with a gold rule along both edges and a warm light
    behind the selected side."""
    def shader(x, y):
        px, py = x + 0.5, y + 0.5
        d = box_distance(px, py, w, h, h / 2 - 6)
        if d > 0.5:
            return None
        out = over(CLEAR, mix(WOOD, WOOD_DARK, py / h), coverage(d))
        side = (w - px) if lit_right else px
        light = max(0.0, 1 - math.hypot((side - w * 0.25) / (w * 0.3), (py - h / 2) / (h * 0.7)))
        out = over(out, GOLD_LIGHT, light * light * 0.55 * coverage(d))
        out = over(out, GOLD, min(coverage(d), coverage(-d - 2.5)))
        return out

    paint(canvas, ox, oy, w, h, shader)


def caption_plate(canvas, ox, oy, w, h, top, bottom, edge, selected, mirrored):
    """A pill for a tab's caption; the shine slants towards the reading side, so the Arabic plate
    is the mirror of the other."""
    def shader(x, y):
        px = (w - x - 0.5) if mirrored else (x + 0.5)
        py = y + 0.5
        d = box_distance(px, py, w, h, h / 2)
        if d > 0.5:
            return None
        if selected:
            out = over(CLEAR, mix(top, bottom, py / h), coverage(d))
            shine = coverage(py - h * 0.42 - (px / w) * h * 0.2) * coverage(d + 4) * 0.45
            out = over(out, (255, 255, 245), shine)
        else:
            out = over(CLEAR, mix((6, 30, 18), PANEL, py / h), coverage(d) * 0.8)
        return over(out, edge, min(coverage(d), coverage(-d - 2)))

    paint(canvas, ox, oy, w, h, shader)


def track(canvas, ox, oy, w, h):
    """The track the cards ride: a shallow curve, lowest in the middle, a bright gold core in a wide
    soft glow over a faint dark groove."""
    sag = h * 0.42
    base = h * 0.28

    def shader(x, y):
        u = (x + 0.5) / w * 2 - 1
        centre = base + sag * (1 - u * u)
        slope = -2 * u * sag / (w / 2)
        dist = abs(y + 0.5 - centre) / math.sqrt(1 + slope * slope)
        fade = min(1.0, (1 - abs(u)) * 5)  # both ends fade out
        if fade <= 0:
            return None
        out = over(CLEAR, (0, 0, 0), max(0.0, 1 - abs(y + 0.5 - centre - 8) / 14) * 0.35 * fade)
        out = over(out, GOLD, math.exp(-(dist / 16) ** 2) * 0.55 * fade)
        out = over(out, GOLD_LIGHT, coverage(dist - 3) * fade)
        out = over(out, (255, 255, 240), coverage(dist - 1.2) * 0.8 * fade)
        return out

    paint(canvas, ox, oy, w, h, shader)


def padlock(canvas, ox, oy, w, h):
    """A padlock: a steel shackle over a gold body with a dark keyhole."""
    bx, by, bw, bh = 8, h * 0.42, w - 16, h * 0.58 - 2
    cx = w / 2
    sr = w * 0.27  # the shackle's radius to its middle

    def shader(x, y):
        px, py = x + 0.5, y + 0.5
        out = CLEAR
        # The shackle: a half ring with two legs down into the body.
        ry = by + 2
        if py < ry:
            ds = abs(math.hypot(px - cx, py - ry) - sr) - 6
        elif py < by + 12:
            ds = abs(abs(px - cx) - sr) - 6
        else:
            ds = 99
        a = coverage(ds)
        if a > 0:
            out = over(out, mix(GREY_LIGHT, GREY_DARK, min(1.0, max(0.0, (ds + 6) / 12))), a)
        d = box_distance(px - bx, py - by, bw, bh, 10)
        if d < 0.5:
            out = over(out, mix(GOLD_LIGHT, GOLD_DARK, (py - by) / bh), coverage(d))
            out = over(out, GOLD_DARK, min(coverage(d), coverage(-d - 2.5)))
            ky = by + bh * 0.42
            hole = min(math.hypot(px - cx, py - ky) - 7,
                       max(abs(px - cx) - 3.5 - (py - ky) * 0.12, py - ky - 20, ky - py))
            out = over(out, WOOD_DARK, coverage(hole))
        return out

    paint(canvas, ox, oy, w, h, shader)


def highlight_ring(canvas, ox, oy, size, inset):
    """A pale ring with a glow both ways, drawn near white so the layout's tint gives its colour."""
    r = 34

    def shader(x, y):
        d = box_distance(x + 0.5 - inset, y + 0.5 - inset, size - 2 * inset, size - 2 * inset, r)
        a = math.exp(-(d / 7) ** 2) * 0.7 + coverage(abs(d) - 2.5)
        return (255.0, 250.0, 225.0, min(1.0, a)) if a > 0.004 else None

    paint(canvas, ox, oy, size, size, shader)


def hookah(u, v):
    """A water pipe on -1..1: a round vase on a foot, a stem with a tray, a bowl on top and its
    hose curling off to one side."""
    if math.hypot(u, (v - 0.5) * 1.1) < 0.36:
        return 1  # the vase
    if 0.82 <= v <= 0.95 and abs(u) < 0.3:
        return 1  # the foot
    if -0.62 <= v <= 0.2 and abs(u) < 0.06:
        return 1  # the stem
    if abs(v + 0.2) < 0.035 and abs(u) < 0.3:
        return 1  # the tray
    if -0.9 <= v <= -0.62 and abs(u) < 0.1 + (-0.62 - v) * 0.55:
        return 1  # the bowl
    # The hose: from the vase's shoulder a curve out and down to its mouthpiece.
    hose = abs(math.hypot(u - 0.3, v - 0.9) - 0.62)
    return 1 if hose < 0.04 and u > 0.3 and v < 0.75 else 0


def crown(u, v):
    """A crown on -1..1: a band under five points, each with a ball on its tip."""
    if 0.25 <= v <= 0.6 and abs(u) <= 0.8:
        return 1
    for i in range(5):
        px = -0.72 + i * 0.36
        tip = -0.55 if i % 2 == 0 else -0.3
        if i == 2:
            tip = -0.7
        if math.hypot(u - px, v - tip + 0.12) < 0.11:
            return 1
        if tip <= v <= 0.25:
            t = (v - tip) / (0.25 - tip)
            if abs(u - px) <= 0.05 + t * 0.22:
                return 1
    return 0


def play_button(canvas, ox, oy, w, h):
    """A bright green pill with a gold rim, a shine on its upper half and a shadow under it."""
    def shader(x, y):
        px, py = x + 0.5, y + 0.5
        out = over(CLEAR, (0, 0, 0), coverage(box_distance(px, py - 5, w, h - 6, (h - 6) / 2)) * 0.4)
        fh = h - 8
        d = box_distance(px, py, w, fh, fh / 2)
        if d < 0.5:
            out = over(out, mix((120, 214, 88), (32, 120, 40), py / fh), coverage(d))
            out = over(out, (255, 255, 240), coverage(py - fh * 0.45) * coverage(d + 7) * 0.35)
            out = over(out, GOLD, min(coverage(d), coverage(-d - 4)))
            out = over(out, GOLD_DARK, min(coverage(d + 4), coverage(-d - 5.5)) * 0.8)
        return out

    paint(canvas, ox, oy, w, h, shader)


def mode_tile(canvas, ox, oy, size):
    """A home-screen mode button's plate: felt in a double gold frame with a soft shine."""
    r = 28

    def shader(x, y):
        px, py = x + 0.5, y + 0.5
        out = over(CLEAR, (0, 0, 0), coverage(box_distance(px, py - 4, size, size - 5, r)) * 0.4)
        fs = size - 6
        d = box_distance(px, py, size, fs, r)
        if d < 0.5:
            light = max(0.0, 1 - math.hypot(px - size / 2, py - fs * 0.3) / size)
            out = over(out, mix(mix(FELT, FELT_DARK, py / fs), GOLD_LIGHT, light * 0.25), coverage(d))
            out = over(out, GOLD, min(coverage(d), coverage(-d - 4)))
            out = over(out, GOLD_LIGHT, min(coverage(d + 9), coverage(-d - 10.5)) * 0.7)
        return out

    paint(canvas, ox, oy, size, size, shader)


def top_bar(canvas, ox, oy, w, h):
    """The bar across the top: dark felt, rounded at its foot, a gold rule along the bottom."""
    def shader(x, y):
        px, py = x + 0.5, y + 0.5
        d = box_distance(px, py + 30, w, h + 30, 30)  # the top corners lie above the picture
        if d > 0.5:
            return None
        out = over(CLEAR, mix(TITLE_BAR, PANEL, py / h), coverage(d) * 0.94)
        out = over(out, GOLD, min(coverage(d), coverage(-d - 3)))
        return over(out, GOLD_DARK, min(coverage(d + 3), coverage(-d - 4.5)) * 0.8)

    paint(canvas, ox, oy, w, h, shader)


def arrow(canvas, ox, oy, w, h, left):
    """A gold chevron with a dark edge, pointing left or right."""
    def shader(x, y):
        px = (x + 0.5) if left else (w - x - 0.5)
        py = y + 0.5
        tip_x, back_x, cy = w * 0.22, w * 0.72, h / 2
        # Distance to the two strokes of a "<".
        d = min(segment_distance(px, py, back_x, h * 0.12, tip_x, cy),
                segment_distance(px, py, tip_x, cy, back_x, h * 0.88))
        out = over(CLEAR, WOOD_DARK, coverage(d - 11))
        return over(out, mix(GOLD_LIGHT, GOLD, py / h), coverage(d - 8))

    paint(canvas, ox, oy, w, h, shader)


def room_cards_art(out):
    """The room card backgrounds, an atlas of their own ("RoomCards"), two a row; the frame and
    its corners stay in the borders."""
    # The VIP-only pictures the carousel shows as well (the Dubai lounge), as the VIP screen draws them.
    vip_only = [theme for theme in PREMIUM_THEMES if theme not in ROOM_THEMES and theme in CAROUSEL_VIP_PICTURES]
    themes = list(ROOM_THEMES) + vip_only
    canvas = Canvas(2 * (CARD_W + 4), (len(themes) + 1) // 2 * (CARD_H + 4))
    sprites = {}
    place = placer(sprites)
    b = CARD_BORDER
    for i, theme in enumerate(themes):
        x, y = place(theme, (i % 2) * (CARD_W + 4), (i // 2) * (CARD_H + 4), CARD_W, CARD_H, [b, b, b, b])
        room_card(canvas, x, y, theme, PREMIUM_THEMES if theme in vip_only else None)
    write_atlas(out, "RoomCards", canvas, sprites, filtered=True)


# ---- The VIP rooms' screen: the atlas "PremiumRoomCards" ---------------------------------------

# The VIP room cards by the room's picture id, as ROOM_THEMES: the carousel's two VIP pictures and
# the VIP-only ones (25 is the room that admits one sheesha only).
PREMIUM_THEMES = {
    "5": ROOM_THEMES["5"],
    "6": ROOM_THEMES["6"],
    "20": ((214, 56, 64), (110, 18, 26), (120, 22, 36), (48, 6, 14), GOLD_LIGHT, "rays"),
    "21": ((40, 150, 170), (12, 66, 80), (18, 86, 110), (6, 34, 50), (150, 230, 240), "lattice"),
    "25": (GOLD_LIGHT, GOLD_DARK, (40, 30, 70), (12, 8, 26), GOLD, "waves"),
}
# The VIP rooms with a picture of their own that the room carousel lists among the others.
CAROUSEL_VIP_PICTURES = ("25",)


def premium_plate(canvas, ox, oy, w, h, top, bottom, rim, alpha=0.92):
    """A rounded plate that darkens downwards, with a thin rim: the card's prize, lock and notes
    sit on these."""
    r = min(h / 2, 22)

    def shader(x, y):
        px, py = x + 0.5, y + 0.5
        d = box_distance(px, py, w, h, r)
        if d > 0.5:
            return None
        out = over(CLEAR, mix(top, bottom, py / h), coverage(d) * alpha)
        return over(out, rim, min(coverage(d), coverage(-d - 2.5)))

    paint(canvas, ox, oy, w, h, shader)


def speech_crossed(u, v):
    """A speech bubble on -1..1 with a bar across it: the chat is off."""
    if abs(u + v) < 0.16 * math.sqrt(2) and abs(u) < 0.85:
        return 1
    bubble = ((u / 0.85) ** 2 + ((v + 0.15) / 0.6) ** 2) <= 1
    tail = -0.5 < u < -0.1 and 0.3 < v < 0.85 and v - 0.3 < (u + 0.5) * 1.2
    inner = ((u / 0.68) ** 2 + ((v + 0.15) / 0.45) ** 2) <= 1
    return 1 if (bubble or tail) and not inner else 0


def toggle_box(canvas, ox, oy, w, h, lit):
    """A win-target toggle: a dark pill with a gold rim, gold-filled when lit."""
    def shader(x, y):
        px, py = x + 0.5, y + 0.5
        out = over(CLEAR, (0, 0, 0), coverage(box_distance(px, py - 4, w, h - 5, (h - 5) / 2)) * 0.35)
        fh = h - 6
        d = box_distance(px, py, w, fh, fh / 2)
        if d < 0.5:
            ground = mix(GOLD_LIGHT, GOLD, py / fh) if lit else mix(PURPLE, PURPLE_DARK, py / fh)
            out = over(out, ground, coverage(d))
            out = over(out, (255, 255, 255), coverage(py - fh * 0.45) * coverage(d + 6) * (0.3 if lit else 0.12))
            out = over(out, GOLD_DARK if lit else GOLD, min(coverage(d), coverage(-d - 3.5)))
        return out

    paint(canvas, ox, oy, w, h, shader)


def premium_art(out):
    """The VIP rooms' screen: the room cards by picture id, three a row, then the card's prize and
    lock backs, its two notes, the win-target toggles and the screen's panel."""
    canvas = Canvas(3 * (CARD_W + 4), 2 * (CARD_H + 4) + 300)
    sprites = {}
    place = placer(sprites)
    b = CARD_BORDER
    for i, theme in enumerate(PREMIUM_THEMES):
        x, y = place(theme, (i % 3) * (CARD_W + 4), (i // 3) * (CARD_H + 4), CARD_W, CARD_H, [b, b, b, b])
        room_card(canvas, x, y, theme, PREMIUM_THEMES)
    # The sixth cell of the second row holds the small pictures.
    col, row = 2 * (CARD_W + 4), CARD_H + 4
    x, y = place("PrizeBack", col, row, 240, 64, [24, 24, 24, 24])
    premium_plate(canvas, x, y, 240, 64, (60, 30, 90), PURPLE_DARK, GOLD)
    x, y = place("LockBack", col, row + 68, 240, 64, [24, 24, 24, 24])
    premium_plate(canvas, x, y, 240, 64, (70, 70, 76), (26, 26, 30), GREY_LIGHT)
    x, y = place("SheeshaNote", col, row + 136, 80, 80)
    disc(canvas, x, y, 80, PURPLE_DARK)
    ring(canvas, x, y, 80, GOLD, 3)
    shape_sprite(canvas, x + 14, y + 12, 52, hookah, GOLD_LIGHT, samples=3)
    x, y = place("ChatOffNote", col + 84, row + 136, 80, 80)
    disc(canvas, x, y, 80, PURPLE_DARK)
    ring(canvas, x, y, 80, GOLD, 3)
    shape_sprite(canvas, x + 14, y + 14, 52, speech_crossed, GOLD_LIGHT, samples=3)
    x, y = place("NoteBack", col, row + 220, 320, 56, [24, 24, 24, 24])
    premium_plate(canvas, x, y, 320, 56, (40, 16, 60), (20, 6, 34), GOLD_DARK)
    x, y = place("ToggleOff", col, row + 280, 200, 84, [40, 40, 40, 40])
    toggle_box(canvas, x, y, 200, 84, False)
    x, y = place("ToggleOn", col + 204, row + 280, 200, 84, [40, 40, 40, 40])
    toggle_box(canvas, x, y, 200, 84, True)
    row = 2 * (CARD_H + 4)
    x, y = place("PremiumPanel", 0, row, 280, 280, [60, 60, 60, 60])
    premium_plate(canvas, x, y, 280, 280, (48, 20, 74), (16, 6, 30), GOLD, alpha=0.88)
    x, y = place("Glow", 284, row, 128, 128)
    for yy in range(128):
        for xx in range(128):
            d = math.hypot(xx + 0.5 - 64, yy + 0.5 - 64) / 64
            if d < 1:
                canvas.blend(x + xx, y + yy, GOLD_LIGHT, (1 - d) ** 2)
    write_atlas(out, "PremiumRoomCards", canvas, sprites, filtered=True)


def rooms_art(out):
    canvas = Canvas(1024, 1380)
    sprites = {}
    place = placer(sprites)

    # A column of the small pictures at the left.
    col = 0
    x, y = place("Lock", col, 0, 96, 112)
    padlock(canvas, x, y, 96, 112)
    x, y = place("YellowRing", col, 116, 128, 128, [48, 48, 48, 48])
    highlight_ring(canvas, x, y, 128, 10)
    x, y = place("ShadowShesha", col, 248, 96, 96)
    shape_sprite(canvas, x, y, 96, hookah, (0, 0, 0), samples=3)
    for yy in range(96):  # the shadow is half seen through
        for xx in range(96):
            i = ((y + yy) * canvas.width + x + xx) * 4 + 3
            canvas.px[i] = canvas.px[i] * 115 // 255
    x, y = place("VipIcon", col, 348, 64, 64)
    disc(canvas, x, y, 64, PURPLE_DARK)
    ring(canvas, x, y, 64, GOLD, 3)
    shape_sprite(canvas, x + 10, y + 9, 44, crown, GOLD_LIGHT)
    x, y = place("VipBadge", col, 416, 96, 96)
    shape_sprite(canvas, x, y + 2, 96, crown, GOLD_DARK, samples=3)
    shape_sprite(canvas, x + 4, y + 4, 88, crown, GOLD, samples=3)
    for gx in (-0.36, 0.0, 0.36):  # three gems on the band
        cx, cy = x + 48 + gx * 44, y + 4 + 44 + 0.42 * 44
        for yy in range(-6, 7):
            for xx in range(-6, 7):
                canvas.blend(int(cx) + xx, int(cy) + yy, PURPLE_LIGHT if gx else RED,
                             coverage(abs(xx + 0.5) + abs(yy + 0.5) - 5.5))
    x, y = place("ArrowLeft", col, 516, 64, 96)
    arrow(canvas, x, y, 64, 96, True)
    x, y = place("ArrowRight", col + 68, 516, 64, 96)
    arrow(canvas, x, y, 64, 96, False)
    x, y = place("ModeTile", col, 616, 136, 136, [44, 44, 44, 44])
    mode_tile(canvas, x, y, 136)

    # The track, then the tabs and their band, the caption plates and the bars.
    row = 756
    x, y = place("Track", 0, row, 1000, 160)
    track(canvas, x, y, 1000, 160)
    row += 164
    x, y = place("top_tabs_BG", 0, row, 600, 100)
    tabs_band(canvas, x, y, 600, 100, False)
    x, y = place("top_tabs_BG_2", 0, row + 104, 600, 100)
    tabs_band(canvas, x, y, 600, 100, True)
    x, y = place("LeftTabSelected", 604, row, 280, 92, [30, 12, 30, 30])
    tab_plate(canvas, x, y, 280, 92, True)
    x, y = place("RightTabUnselected", 604, row + 104, 280, 80, [30, 8, 30, 30])
    tab_plate(canvas, x, y, 280, 80, False)
    row += 208
    plates = (("SINGLE ROUND", GOLD_LIGHT, GOLD), ("TILL 31", (255, 200, 120), (214, 120, 40)))
    for j, (name, top, bottom) in enumerate(plates):
        for k, (suffix, selected, mirrored) in enumerate(((
                "", True, False), (" unselected", False, False), ("_AR", True, True), (" unselected_AR", False, True))):
            x, y = place(name + suffix, k * 228, row + j * 68, 224, 64, [32, 32, 32, 32])
            caption_plate(canvas, x, y, 224, 64, top, bottom, GOLD_DARK if selected else GOLD, selected, mirrored)
    row += 136
    x, y = place("TopBar", 0, row, 240, 96, [48, 24, 48, 12])
    top_bar(canvas, x, y, 240, 96)
    x, y = place("PlayBtn", 244, row, 280, 104, [52, 52, 52, 52])
    play_button(canvas, x, y, 280, 104)

    write_atlas(out, "Rooms", canvas, sprites, filtered=True)


def room_background(w, h, kind):
    """The home screen's and the carousel's grounds: calm, large and smooth. The home screen is
    felt under a faint gold lattice with a warm light above the middle; the carousel is a dark
    wooden room with tall wall panels whose light falls on the green floor the track lies on.
    Every term is a product of a column's and a row's share, so a pixel costs a few multiplies."""
    canvas = Canvas(w, h)
    us = [(x + 0.5 - w / 2) / h for x in range(w)]  # the same look at any width
    vs = [(y + 0.5) / h for y in range(h)]
    half = w / h * 0.62
    # The dark round the edges: 1 in the middle, falling off towards the sides and corners.
    keep_x = [1 - 0.55 * min(1.0, (u / half) ** 4) for u in us]
    keep_y = [1 - 0.5 * min(1.0, ((v - 0.5) / 0.62) ** 4 * 2.2) for v in vs]
    home = kind == "home"
    if home:
        cell = 48.0
        lines = []
        for k in range(-w - h, w + h + 1):
            t = k / cell
            lines.append(max(0.0, 1 - abs(t - round(t)) * cell / 1.6) * 0.16)
        glow_x = [math.exp(-(u / 0.55) ** 2) for u in us]
        glow_y = [math.exp(-((v - 0.3) / 0.4) ** 2) * 0.24 for v in vs]
    else:
        floor = [max(0.0, min(1.0, (v - 0.55) * 10)) for v in vs]
        panels = [0.12 if 0.08 < (u * 3.2) % 1.0 < 0.92 else 0.0 for u in us]
        centre = [max(0.0, 1 - abs(u) / 0.9) * 0.6 for u in us]
        glow_x = [math.exp(-(u / 0.6) ** 2) for u in us]
        glow_y = [math.exp(-((v - 0.66) / 0.22) ** 2) * 0.32 for v in vs]
        wall_top = mix(WOOD, PURPLE_DARK, 0.35)
    rows = []
    for y in range(h):
        v = vs[y]
        row = bytearray(w * 4)
        gy = glow_y[y]
        ky = keep_y[y]
        if home:
            base = mix(FELT, FELT_DARK, min(1.0, v * 0.7 + 0.15))
            offset = w + h - w // 2
        else:
            wall = mix(wall_top, WOOD_DARK, v * 0.8)
            fl = floor[y]
        for x in range(w):
            if home:
                line = max(lines[offset + x + y], lines[offset + x - y])
                r, g, b = (base[c] + (GOLD[c] - base[c]) * line for c in range(3))
            else:
                f = centre[x]
                ground = [FELT_DARK[c] + (FELT[c] - FELT_DARK[c]) * f for c in range(3)]
                dark = 1 - panels[x] * (1 - fl)
                r, g, b = ((wall[c] + (ground[c] - wall[c]) * fl) * dark for c in range(3))
            light = glow_x[x] * gy
            keep = keep_x[x] * ky
            i = x * 4
            row[i] = int((r + (GOLD_LIGHT[0] - r) * light) * keep + 0.5)
            row[i + 1] = int((g + (GOLD_LIGHT[1] - g) * light) * keep + 0.5)
            row[i + 2] = int((b + (GOLD_LIGHT[2] - b) * light) * keep + 0.5)
            row[i + 3] = 255
        rows.append(row)
    canvas.px[:] = b"".join(rows)
    return canvas


# The home screen's two grounds (wide and nearly square screens) and the carousel's, "BG/<name>".
ROOM_BACKGROUNDS = (("Home16to9", 960, 540, "home"), ("Home4to3", 720, 540, "home"),
                    ("RoomChoice", 960, 540, "rooms"))


def room_background_file(backgrounds, name, w, h, kind):
    with open(os.path.join(backgrounds, name + ".png"), "wb") as f:
        f.write(room_background(w, h, kind).png(filtered=True))


# ---- The casual screen: the atlases "FFAFirst" (its pieces) and "FFASecond" (the sheesha) -------

# Each sheesha's look: glass, its shade, metal, its shade, hose, the vase's shape, which side the
# hose hangs, and whether the glass carries bands.
SHEESHA_LOOKS = {
    "213": ((60, 184, 120), (14, 78, 48), GOLD_LIGHT, GOLD_DARK, RED, "round", 1, False),
    "214": ((214, 60, 72), (96, 14, 26), (226, 228, 232), (110, 112, 122), (36, 34, 40), "pear", -1, False),
    "215": ((70, 130, 230), (18, 44, 120), GOLD_LIGHT, GOLD_DARK, CREAM, "cone", 1, True),
    "216": ((240, 168, 54), (130, 70, 10), (222, 140, 96), (112, 56, 30), (40, 120, 60), "drum", -1, False),
    "217": ((150, 80, 210), (52, 16, 96), GOLD_LIGHT, GOLD_DARK, (200, 40, 60), "onion", 1, True),
    "218": ((40, 190, 190), (8, 76, 84), (236, 238, 242), (104, 108, 120), (220, 60, 40), "bell", -1, True),
}
SHEESHA_SIZES = {"213": (120, 300), "214": (110, 250), "215": (110, 250), "216": (100, 230),
                 "217": (224, 362), "218": (224, 362)}
CLAY = (176, 84, 48)
CLAY_DARK = (92, 38, 20)


def trapezoid_distance(px, py, cx, top, bottom, half_top, half_bottom):
    """Close to the signed distance from a point to an upright trapezoid; near enough for edges."""
    t = min(1.0, max(0.0, (py - top) / (bottom - top)))
    half = half_top + (half_bottom - half_top) * t
    return max(abs(px - cx) - half, top - py, py - bottom)


def sheesha_parts(w, h, shape, side):
    """The pipe's parts as signed-distance functions of the pixel, back to front: hose, foot, vase,
    stem, tray, head. The proportions follow the picture, so every size reads as the same object."""
    cx = w / 2
    head_top, head_bottom = h * 0.03, h * 0.15
    tray_y = h * 0.2
    vase_top = h * 0.56
    vase_bottom = h * 0.94
    vase_cy = (vase_top + vase_bottom) / 2
    vase_rx = min(w * 0.34, (vase_bottom - vase_top) * 0.62)
    vase_ry = (vase_bottom - vase_top) / 2
    stem_half = max(3.0, w * 0.045)
    reach = w / 2 - max(6.0, w * 0.07)  # the hose's curve stays inside the picture
    hose_y = h * 0.34
    hose_half = max(2.0, w * 0.022)

    def ellipse(px, py, ex, ey, rx, ry):
        return (math.hypot((px - ex) / rx, (py - ey) / ry) - 1) * min(rx, ry)

    def hose(px, py):
        u = (px - cx) * side
        ccy = hose_y + reach
        if u >= 0 and py <= ccy:
            d = abs(math.hypot(u, py - ccy) - reach) - hose_half
        else:
            d = 1e9
        # Straight down from the curve's end to the mouthpiece.
        drop = segment_distance(u, py, reach, ccy, reach, vase_bottom - h * 0.06) - hose_half
        tip = segment_distance(u, py, reach, vase_bottom - h * 0.06, reach, vase_bottom) - hose_half * 1.7
        return min(d, drop, tip)

    def foot(px, py):
        return trapezoid_distance(px, py, cx, vase_bottom - 4, h * 0.995, vase_rx * 0.45, vase_rx * 0.7)

    def vase(px, py):
        if shape == "round":
            return ellipse(px, py, cx, vase_cy, vase_rx, vase_ry)
        if shape == "pear":  # a narrow neck over a wide belly
            return min(ellipse(px, py, cx, vase_cy + vase_ry * 0.25, vase_rx, vase_ry * 0.75),
                       ellipse(px, py, cx, vase_top + vase_ry * 0.45, vase_rx * 0.45, vase_ry * 0.5))
        if shape == "onion":  # a wide flat belly under a tapering neck
            return min(ellipse(px, py, cx, vase_cy + vase_ry * 0.3, vase_rx * 1.05, vase_ry * 0.7),
                       trapezoid_distance(px, py, cx, vase_top, vase_cy, vase_rx * 0.12, vase_rx * 0.55))
        if shape == "bell":  # a narrow waist flaring into a rounded rim
            return min(trapezoid_distance(px, py, cx, vase_top, vase_bottom - vase_ry * 0.5, vase_rx * 0.25,
                                          vase_rx * 0.85),
                       ellipse(px, py, cx, vase_bottom - vase_ry * 0.45, vase_rx, vase_ry * 0.45))
        if shape == "cone":
            return trapezoid_distance(px, py, cx, vase_top, vase_bottom, vase_rx * 0.3, vase_rx) - 0.5
        return box_distance(px - cx + vase_rx, py - vase_top, 2 * vase_rx, vase_bottom - vase_top,
                            vase_rx * 0.45)

    def stem(px, py):
        return max(abs(px - cx) - stem_half, head_bottom - py, py - vase_top - 4)

    def tray(px, py):
        return ellipse(px, py, cx, tray_y, w * 0.3, max(2.5, h * 0.012))

    def head(px, py):
        return trapezoid_distance(px, py, cx, head_top, head_bottom, w * 0.15, w * 0.07)

    return cx, (head_top, head_bottom), vase_rx, hose, foot, vase, stem, tray, head


def sheesha(canvas, ox, oy, w, h, look):
    """A tall water pipe: a glass vase on a metal foot, a shaded metal stem with a tray, a clay head
    with glowing coals and the hose hanging off one side."""
    glass, glass_dark, metal, metal_dark, hose_rgb, shape, side, bands = look
    cx, (head_top, head_bottom), vase_rx, hose, foot, vase, stem, tray, head = sheesha_parts(w, h, shape, side)
    edge = max(1.2, w / 90)
    coals = [(cx + k * w * 0.06, head_top + 1.5) for k in (-1, 0, 1)]

    def part(out, d, rgb, rim):
        if d >= 0.5:
            return out
        out = over(out, rgb, coverage(d))
        return over(out, rim, min(coverage(d), coverage(-d - edge)))

    def shader(x, y):
        px, py = x + 0.5, y + 0.5
        round_x = max(-1.0, min(1.0, (px - cx) / (vase_rx + 1)))
        lit = 0.5 + 0.5 * math.cos((round_x + 0.35) * math.pi * 0.5)  # the light comes from the left
        out = CLEAR
        out = part(out, hose(px, py), mix(hose_rgb, (0, 0, 0), 0.35 * (1 - lit)), mix(hose_rgb, (0, 0, 0), 0.6))
        out = part(out, foot(px, py), mix(metal_dark, metal, lit), metal_dark)
        d = vase(px, py)
        if d < 0.5:
            body = mix(glass_dark, glass, lit)
            if bands and math.sin(py / h * 60) > 0.6:
                body = mix(body, metal, 0.45)
            out = over(out, body, coverage(d) * 0.94)
            shine = coverage(abs(px - (cx - vase_rx * 0.45)) - vase_rx * 0.08) * coverage(d + vase_rx * 0.2)
            out = over(out, (255, 255, 255), shine * 0.45)
            out = over(out, glass_dark, min(coverage(d), coverage(-d - edge)))
        stem_lit = 0.5 + 0.5 * math.cos(max(-1.0, min(1.0, (px - cx) / (w * 0.05) + 0.4)) * math.pi * 0.5)
        out = part(out, stem(px, py), mix(metal_dark, metal, stem_lit), metal_dark)
        out = part(out, tray(px, py), mix(metal_dark, metal, lit), metal_dark)
        out = part(out, head(px, py), mix(CLAY_DARK, CLAY, lit), CLAY_DARK)
        for kx, ky in coals:  # the coals glow on top of the head
            glow = coverage(math.hypot(px - kx, py - ky) - w * 0.035)
            if glow > 0:
                out = over(out, mix((255, 210, 90), (220, 60, 20), min(1.0, abs(px - kx) / (w * 0.04))), glow)
        return out

    paint(canvas, ox, oy, w, h, shader)


def sheesha_empty(canvas, ox, oy, w, h):
    """The empty place: a pale dotted outline of a plain pipe over a faint shadow of it."""
    cx, _, _, _, foot, vase, stem, tray, head = sheesha_parts(w, h, "round", 1)

    def shader(x, y):
        px, py = x + 0.5, y + 0.5
        d = min(foot(px, py), vase(px, py), stem(px, py), tray(px, py), head(px, py))
        if d > 0.5:
            return None
        out = over(CLEAR, (0, 0, 0), coverage(d) * 0.28)
        dotted = 1.0 if int(py / 6 + px / 6) % 2 == 0 else 0.35
        return over(out, CREAM, min(coverage(d), coverage(-d - 2)) * 0.85 * dotted)

    paint(canvas, ox, oy, w, h, shader)


def plate(canvas, ox, oy, w, h, top, bottom, rim, inner):
    """A pill for an amount: a shaded face, a bright rim and a fine inner rule."""
    def shader(x, y):
        px, py = x + 0.5, y + 0.5
        out = over(CLEAR, (0, 0, 0), coverage(box_distance(px, py - 3, w, h - 3, (h - 3) / 2)) * 0.35)
        fh = h - 4
        d = box_distance(px, py, w, fh, fh / 2)
        if d < 0.5:
            out = over(out, mix(top, bottom, py / fh), coverage(d))
            out = over(out, (255, 255, 240), coverage(py - fh * 0.4) * coverage(d + 5) * 0.18)
            out = over(out, rim, min(coverage(d), coverage(-d - 3)))
            out = over(out, inner, min(coverage(d + 6), coverage(-d - 7)) * 0.7)
        return out

    paint(canvas, ox, oy, w, h, shader)


def target_button(canvas, ox, oy, w, h):
    """A win-target button: a round-cornered cream key with a gold edge, sitting on its shadow."""
    r = 20

    def shader(x, y):
        px, py = x + 0.5, y + 0.5
        out = over(CLEAR, (0, 0, 0), coverage(box_distance(px, py - 4, w, h - 4, r)) * 0.35)
        fh = h - 6
        d = box_distance(px, py, w, fh, r)
        if d < 0.5:
            out = over(out, mix(CREAM, CREAM_SHADE, py / fh), coverage(d))
            out = over(out, GOLD, min(coverage(d), coverage(-d - 3)))
            out = over(out, GOLD_DARK, min(coverage(d + 3), coverage(-d - 4)) * 0.6)
        return out

    paint(canvas, ox, oy, w, h, shader)


def target_marker(canvas, ox, oy, w, h):
    """The chosen target's mark: a bright green frame with a glow both ways, the middle clear so
    the button and its caption show through."""
    r = 22

    def shader(x, y):
        d = box_distance(x + 0.5 - 4, y + 0.5 - 4, w - 8, h - 8, r)
        a = math.exp(-(d / 4) ** 2) * 0.6 + coverage(abs(d) - 2)
        return ((90, 220, 90) + (min(1.0, a),)) if a > 0.004 else None

    paint(canvas, ox, oy, w, h, shader)


def casual_panel(canvas, ox, oy, size):
    """The casual screen's panel: deep felt seen through, a gold frame and a gold rule inside."""
    r = 30

    def shader(x, y):
        px, py = x + 0.5, y + 0.5
        d = box_distance(px, py, size, size, r)
        if d > 0.5:
            return None
        out = over(CLEAR, mix(TITLE_BAR, PANEL, py / size), coverage(d) * 0.88)
        out = over(out, GOLD, min(coverage(d), coverage(-d - 4)))
        out = over(out, GOLD_LIGHT, min(coverage(d + 10), coverage(-d - 11.5)) * 0.6)
        return out

    paint(canvas, ox, oy, size, size, shader)


def ffa_first_art(out):
    canvas = Canvas(512, 264)
    sprites = {}
    place = placer(sprites)
    x, y = place("sheesha_empty", 0, 0, 78, 256)
    sheesha_empty(canvas, x, y, 78, 256)
    x, y = place("FeePlate", 84, 0, 220, 72, [36, 34, 36, 34])
    plate(canvas, x, y, 220, 72, (120, 52, 30), WOOD_DARK, GOLD, GOLD_DARK)
    x, y = place("PrizePlate", 84, 76, 220, 72, [36, 34, 36, 34])
    plate(canvas, x, y, 220, 72, GOLD_LIGHT, GOLD, GOLD_DARK, (255, 246, 200))
    x, y = place("WinTargetBtn", 84, 152, 180, 84, [30, 30, 30, 30])
    target_button(canvas, x, y, 180, 84)
    x, y = place("WinTargetSelected", 308, 0, 180, 84, [30, 30, 30, 30])
    target_marker(canvas, x, y, 180, 84)
    x, y = place("CasualPanel", 308, 88, 160, 160, [56, 56, 56, 56])
    casual_panel(canvas, x, y, 160)
    write_atlas(out, "FFAFirst", canvas, sprites, filtered=True)


def ffa_second_art(out):
    canvas = Canvas(544, 676)
    sprites = {}
    place = placer(sprites)
    x, y = place("sheesha_empty", 0, 0, 78, 256)
    sheesha_empty(canvas, x, y, 78, 256)
    spots = {"213": (82, 0), "214": (206, 0), "215": (320, 0), "216": (434, 0), "217": (0, 306),
             "218": (228, 306)}
    for name, look in SHEESHA_LOOKS.items():
        w, h = SHEESHA_SIZES[name]
        x, y = place(name, *spots[name], w, h)
        sheesha(canvas, x, y, w, h, look)
    write_atlas(out, "FFASecond", canvas, sprites, filtered=True)


# ---- The arena screen: the atlases "ArenaOne" (rewards, day pages, tier slots, arrows, the taunt
# rewards by product id) and "ArenaTwo" (the sheesha rewards by product id), its two grounds and
# the lives panel ---------------------------------------------------------------------------------

ARENA_RED = (150, 30, 46)
ARENA_RED_DARK = (62, 10, 24)


def arena_page(canvas, ox, oy, w, h):
    """A day page: a deep red card under a gold rim, lit from above."""
    rimmed_plate(canvas, ox, oy, w, h, 26, ARENA_RED, ARENA_RED_DARK, drop=4, foot=6, rule_inset=8,
                 rule_alpha=0.5)


def arena_slot(canvas, ox, oy, w, h):
    """A tier slot: dark felt in a gold frame with a lighter band across its top for the name."""
    r = 24
    fill_rounded(canvas, ox, oy + 4, w, h - 4, r, lambda x, y: (0, 0, 0), alpha=0.4)
    body = h - 6
    fill_rounded(canvas, ox, oy, w, body, r,
                 lambda x, y: mix(TITLE_BAR, PANEL, y / body) if y > 56 else mix(GOLD_DARK, WOOD_DARK, y / 56))
    ring_rounded(canvas, ox, oy, w, body, r, 3, GOLD, inset=1)


def arena_arrow(canvas, ox, oy, size, pointing):
    """A round gold key with a cream chevron pointing left (-1) or right (1)."""
    disc(canvas, ox, oy, size, GOLD_DARK)
    disc(canvas, ox, oy, size, GOLD, inset=3)

    def chevron(u, v):
        u = u * pointing
        return 1 if abs(abs(v) - (0.45 - u) * 0.9) < 0.16 and -0.35 < u < 0.45 else 0
    shape_sprite(canvas, ox + size // 6, oy + size // 6, size * 2 // 3, chevron, CREAM)


def gift_box(canvas, ox, oy, size):
    """Several prizes at once: a red gift box with a gold ribbon and bow."""
    lid = int(size * 0.3)
    body_top = int(size * 0.36)
    fill_rounded(canvas, ox + size // 10, oy + body_top, size * 8 // 10, size - body_top - 2, 8,
                 lambda x, y: mix(ARENA_RED, ARENA_RED_DARK, y / size))
    fill_rounded(canvas, ox + size // 20, oy + body_top - lid // 2, size * 9 // 10, lid, 8,
                 lambda x, y: mix((206, 56, 70), ARENA_RED, y / lid))
    band = max(6, size // 8)
    fill_rounded(canvas, ox + (size - band) // 2, oy + body_top - lid // 2, band, size - body_top + lid // 2 - 2, 2,
                 lambda x, y: mix(GOLD_LIGHT, GOLD, y / size))
    for side in (-1, 1):
        cx = ox + size // 2 + side * size // 6
        for y in range(int(size * 0.05), body_top):
            for x in range(cx - size // 6, cx + size // 6):
                d = math.hypot((x - cx) / (size / 7), (y - body_top * 0.6) / (size / 9)) - 1
                if d < 0.1:
                    canvas.blend(x, oy + y, mix(GOLD_LIGHT, GOLD_DARK, max(0.0, d + 1)), coverage(d * 6))


def lives_heart(canvas, ox, oy, size):
    def heart(u, v):
        v = -v + 0.2
        return 1 if (u * u + v * v - 0.5) ** 3 - u * u * v ** 3 * 1.2 < 0 else 0
    shape_sprite(canvas, ox, oy, size, heart, (220, 40, 60))


def arena_one_art(out):
    canvas = Canvas(1024, 512)
    sprites = {}
    place = placer(sprites)
    x, y = place("DayPage", 0, 0, 200, 140, [40, 40, 40, 40])
    arena_page(canvas, x, y, 200, 140)
    x, y = place("TierSlot", 208, 0, 200, 200, [48, 48, 48, 72])
    arena_slot(canvas, x, y, 200, 200)
    x, y = place("coin_shiny", 416, 0, 128, 128)
    coin(canvas, x, y, 128)
    x, y = place("Big Crystal", 552, 0, 160, 160)
    crystal(canvas, x, y, 160)
    x, y = place("Crystal@2x~ipad", 720, 0, 48, 48)
    crystal(canvas, x, y, 48)
    x, y = place("coin_small", 776, 0, 48, 48)
    coin(canvas, x, y, 48)
    x, y = place("vip-icon", 832, 0, 128, 128)
    vip_crown(canvas, x, y, 128)
    x, y = place("15", 0, 210, 160, 160)
    gift_box(canvas, x, y, 160)
    x, y = place("ArrowLeft", 168, 210, 96, 96)
    arena_arrow(canvas, x, y, 96, -1)
    x, y = place("ArrowRight", 272, 210, 96, 96)
    arena_arrow(canvas, x, y, 96, 1)
    x, y = place("Heart", 376, 210, 64, 64)
    lives_heart(canvas, x, y, 64)
    x, y = place("LivesBtn", 448, 210, 240, 88, [40, 40, 40, 40])
    fill_rounded(canvas, x, y + 4, 240, 84, 40, lambda px, py: (0, 0, 0), alpha=0.4)
    fill_rounded(canvas, x, y, 240, 82, 40, lambda px, py: mix((240, 96, 110), ARENA_RED, py / 82))
    ring_rounded(canvas, x, y, 240, 82, 40, 3, GOLD, inset=1)
    taunt = 110
    for i, name in enumerate(("207", "208", "209", "210", "211", "212")):
        x, y = place(name, i * (taunt + 2 * PAD), 380, taunt, taunt)
        chat_taunt(canvas, x, y, taunt, name)
    write_atlas(out, "ArenaOne", canvas, sprites, filtered=True)


def arena_two_art(out):
    canvas = Canvas(528, 192)
    sprites = {}
    place = placer(sprites)
    spots = {"213": (0, 0), "214": (70, 0), "215": (140, 0), "216": (210, 0), "217": (280, 0), "218": (400, 0)}
    for name, look in SHEESHA_LOOKS.items():
        w, h = (v // 2 for v in SHEESHA_SIZES[name])
        x, y = place(name, *spots[name], w, h)
        sheesha(canvas, x, y, w, h, look)
    write_atlas(out, "ArenaTwo", canvas, sprites, filtered=True)


def arena_background(w, h):
    """The arena's ground: a dark crimson hall under a spotlight, a gold glow on the floor."""
    canvas = Canvas(w, h)
    rows = []
    for y in range(h):
        v = (y + 0.5) / h
        row = bytearray(w * 4)
        base = mix(ARENA_RED_DARK, (20, 4, 12), min(1.0, v * 0.9))
        floor = max(0.0, min(1.0, (v - 0.62) * 6))
        for x in range(w):
            u = (x + 0.5 - w / 2) / h
            spot = math.exp(-((u / 0.5) ** 2) - ((v - 0.35) / 0.45) ** 2) * 0.45
            glow = math.exp(-((u / 0.7) ** 2)) * floor * 0.25
            keep = 1 - 0.5 * min(1.0, (u / (w / h * 0.6)) ** 4)
            i = x * 4
            for c in range(3):
                value = base[c] + (ARENA_RED[c] - base[c]) * spot + (GOLD[c] - base[c]) * glow
                row[i + c] = max(0, min(255, int(value * keep + 0.5)))
            row[i + 3] = 255
        rows.append(row)
    canvas.px[:] = b"".join(rows)
    return canvas


def lives_panel(w, h):
    """The lives panel behind the heart and the count: a dark rounded plate with a gold rim."""
    canvas = Canvas(w, h)
    fill_rounded(canvas, 0, 0, w, h, h // 2, lambda x, y: mix(PANEL, (0, 0, 0), y / h), alpha=0.9)
    ring_rounded(canvas, 0, 0, w, h, h // 2, 3, GOLD, inset=1)
    return canvas


ARENA_PICTURES = (("Arena16to9", 960, 540), ("Arena4to3", 720, 540))


def arena_pictures(backgrounds):
    for name, w, h in ARENA_PICTURES:
        with open(os.path.join(backgrounds, name + ".png"), "wb") as f:
            f.write(arena_background(w, h).png(filtered=True))
    with open(os.path.join(backgrounds, "ArenaLives.png"), "wb") as f:
        f.write(lives_panel(240, 80).png(filtered=True))


# ---- The table's score panel and score sheet: the atlas "Scores" ------------------------------

SCORE_WOOD = (70, 40, 22)
SCORE_WOOD_DARK = (40, 22, 12)
SCORE_INK = (22, 30, 26)


def score_plate(canvas, ox, oy, w, h):
    """The score box: dark polished wood under a gold rim with a fine inner rule."""
    rimmed_plate(canvas, ox, oy, w, h, 20, SCORE_WOOD, SCORE_WOOD_DARK, drop=3, foot=4, rule_inset=7,
                 rule_alpha=0.45)


def bar_track(canvas, ox, oy, w, h):
    """The groove a trick or bid bar runs in."""
    r = h / 2
    fill_rounded(canvas, ox, oy, w, h, r, lambda x, y: mix((8, 14, 10), (30, 40, 34), y / h))
    ring_rounded(canvas, ox, oy, w, h, r, 1, GOLD_DARK, alpha=0.9)


def bar_fill(canvas, ox, oy, w, h):
    """A white pill with a lit top, tinted by the team's colour where it is used."""
    r = h / 2

    def shade(x, y):
        return mix((255, 255, 255), (170, 170, 170), y / h)

    fill_rounded(canvas, ox, oy, w, h, r, shade)
    for y in range(1, h // 2 - 1):
        for x in range(int(r), w - int(r)):
            canvas.blend(ox + x, oy + y, (255, 255, 255), 0.35 * (1 - y / (h / 2)))


def sheet_row(canvas, ox, oy, w, h):
    """A faint band behind one hand's row of the score sheet."""
    fill_rounded(canvas, ox, oy, w, h, 10, lambda x, y: SCORE_INK, alpha=0.10)
    ring_rounded(canvas, ox, oy, w, h, 10, 1, GOLD_DARK, alpha=0.35)


def scores_art(out):
    canvas = Canvas(320, 160)
    sprites = {}
    place = placer(sprites)
    x, y = place("ScorePlate", 0, 0, 96, 96, [30, 30, 30, 30])
    score_plate(canvas, x, y, 96, 96)
    x, y = place("BarTrack", 100, 0, 64, 22, [11, 11, 11, 11])
    bar_track(canvas, x, y, 64, 22)
    x, y = place("SheetRow", 168, 0, 96, 36, [14, 14, 14, 14])
    sheet_row(canvas, x, y, 96, 36)
    x, y = place("BarFill", 0, 100, 300, 16)
    bar_fill(canvas, x, y, 300, 16)
    write_atlas(out, "Scores", canvas, sprites)


# ---- The waiting room: its atlas "Matching" ------------------------------------------------------

def versus_badge(canvas, ox, oy, size):
    """The "versus" mark between the partnerships: a red disc in a gold ring, split by a bright
    diagonal blade."""
    disc(canvas, ox, oy, size, GOLD_DARK)
    disc(canvas, ox, oy, size, GOLD, inset=3)
    disc(canvas, ox, oy, size, RED, inset=9)
    c = size / 2
    for y in range(size):
        for x in range(size):
            px, py = x + 0.5 - c, y + 0.5 - c
            if math.hypot(px, py) > c - 10:
                continue
            blade = abs(px + py) / math.sqrt(2) - 3
            canvas.blend(ox + x, oy + y, GOLD_LIGHT, coverage(blade) * 0.9)
            shine = math.hypot(px + c * 0.3, py + c * 0.3) - c * 0.25
            canvas.blend(ox + x, oy + y, (255, 255, 255), coverage(shine) * 0.18)


def seat_plate(canvas, ox, oy, w, h):
    """The dark rounded place under a waiting-room avatar, with a gold rule."""
    fill_rounded(canvas, ox, oy, w, h, 24, lambda x, y: mix(PANEL, FELT_DARK, y / h), alpha=0.85)
    ring_rounded(canvas, ox, oy, w, h, 24, 3, GOLD, inset=1)


def matching_art(out):
    canvas = Canvas(512, 360)
    sprites = {}
    place = placer(sprites)
    x, y = place("coins", 0, 0, 64, 64)
    coin(canvas, x, y, 64)
    x, y = place("james", 68, 0, 64, 64)
    crystal(canvas, x, y, 64)
    x, y = place("vs", 136, 0, 120, 120)
    versus_badge(canvas, x, y, 120)
    x, y = place("AmountPlate", 260, 0, 240, 72, [36, 34, 36, 34])
    plate(canvas, x, y, 240, 72, (120, 52, 30), WOOD_DARK, GOLD, GOLD_DARK)
    x, y = place("SeatPlate", 0, 124, 200, 230, [30, 30, 30, 30])
    seat_plate(canvas, x, y, 200, 230)
    x, y = place("TipsPlate", 204, 124, 300, 64, [30, 30, 30, 30])
    plate(canvas, x, y, 300, 64, TITLE_BAR, PANEL, GOLD_DARK, FELT)
    write_atlas(out, "Matching", canvas, sprites, filtered=True)



# ---- The friendly room: seats, game-length picker, microphone, speaker, chat and overlay ------

def microphone(canvas, ox, oy, size, rgb):
    """A microphone on its stand, for the host's voice switch."""
    def inside(u, v):
        if abs(u) <= 0.24 and -0.7 <= v <= 0.1:
            return 1  # the head
        if math.hypot(u, v + 0.7) <= 0.24 or math.hypot(u, v - 0.1) <= 0.24:
            return 1  # its rounded ends
        r = math.hypot(u, v + 0.05)
        if v > -0.05 and abs(r - 0.42) < 0.06:
            return 1  # the holder
        if abs(u) <= 0.05 and 0.4 <= v <= 0.72:
            return 1  # the stand
        if abs(u) <= 0.3 and 0.68 <= v <= 0.78:
            return 1  # the foot
        return 0
    shape_sprite(canvas, ox, oy, size, inside, rgb)


def swap_arrows(canvas, ox, oy, size):
    """Two arrows chasing each other, for the seat swap."""
    def inside(u, v):
        r = math.hypot(u, v)
        if abs(r - 0.55) < 0.1 and abs(v) > 0.18:
            return 1
        for sx in (1, -1):
            # arrow heads at the ends of the two arcs
            hx, hy = 0.55 * sx, -0.12 * sx
            du, dv = (u - hx) * sx, (v - hy) * sx
            if -0.3 <= du <= 0.3 and 0 <= dv <= 0.3 - abs(du):
                return 1
        return 0
    shape_sprite(canvas, ox, oy, size, inside, CREAM)


def send_arrow(canvas, ox, oy, size):
    """A paper-plane arrow, for the chat's send button."""
    def inside(u, v):
        return 1 if -0.7 <= u <= 0.7 and abs(v) <= (0.7 - u) * 0.5 and not (u < -0.2 and abs(v) < 0.12) else 0
    shape_sprite(canvas, ox, oy, size, inside, CREAM)


def plus_sign(canvas, ox, oy, size):
    """A plus in a gold disc, for the store shortcuts and the invite button."""
    def inside(u, v):
        return 1 if math.hypot(u, v) <= 0.9 else 0
    shape_sprite(canvas, ox, oy, size, inside, GOLD)
    def cross(u, v):
        return 1 if (abs(u) <= 0.14 and abs(v) <= 0.55) or (abs(v) <= 0.14 and abs(u) <= 0.55) else 0
    shape_sprite(canvas, ox, oy, size, cross, WOOD_DARK)


def friendly_art(out):
    canvas = Canvas(512, 400)
    sprites = {}
    place = placer(sprites)
    # An empty seat: a thin gold ring on dark felt; a taken one sits on the matching seat plate.
    x, y = place("SeatOutline", 0, 0, 180, 180, [40, 40, 40, 40])
    fill_rounded(canvas, x, y, 180, 180, 36, lambda px, py: mix(PANEL, FELT_DARK, py / 180), alpha=0.75)
    ring_rounded(canvas, x, y, 180, 180, 36, 3, GOLD, inset=2)
    # The picker's band and the marker over the chosen length.
    x, y = place("PickerBand", 184, 0, 200, 72, [34, 34, 34, 34])
    rimmed_plate(canvas, x, y, 200, 72, 30, WOOD, WOOD_DARK, 4, 6, 6, 0.6)
    x, y = place("PickerMarker", 388, 0, 96, 72, [30, 30, 30, 30])
    fill_rounded(canvas, x, y, 96, 72, 26, lambda px, py: mix(GOLD_LIGHT, GOLD, py / 72), alpha=0.9)
    ring_rounded(canvas, x, y, 96, 72, 26, 2, GOLD_DARK, inset=1)
    x, y = place("Microphone", 0, 184, 64, 64)
    microphone(canvas, x, y, 64, CREAM)
    x, y = place("MicrophoneOff", 68, 184, 64, 64)
    microphone(canvas, x, y, 64, GREY)
    x, y = place("SpeakerOn", 136, 184, 64, 64)
    speaker(canvas, x, y, 64)
    x, y = place("Swap", 204, 184, 64, 64)
    swap_arrows(canvas, x, y, 64)
    x, y = place("Send", 272, 184, 64, 64)
    send_arrow(canvas, x, y, 64)
    x, y = place("Plus", 340, 184, 64, 64)
    plus_sign(canvas, x, y, 64)
    x, y = place("Crystal", 408, 184, 64, 64)
    crystal(canvas, x, y, 64)
    x, y = place("Coin", 408, 252, 64, 64)
    coin(canvas, x, y, 64)
    # The chat's well, the offer's plate and the waiting overlay's plate.
    x, y = place("ChatWell", 0, 252, 120, 120, [30, 30, 30, 30])
    input_frame(canvas, x, y, 120, 120)
    x, y = place("OfferPlate", 124, 252, 140, 72, [30, 30, 30, 30])
    rimmed_plate(canvas, x, y, 140, 72, 24, (40, 90, 60), PANEL, 4, 6, 5, 0.7)
    x, y = place("WaitingPlate", 268, 252, 136, 136, [40, 40, 40, 40])
    dialog(canvas, x, y, 136, 136, 32)
    write_atlas(out, "Friendly", canvas, sprites, filtered=True)


# ---- The game-over screen: its atlas "GameOver" and the pictures "GameOver/*" -------------------

VICTORY_TOP = (255, 226, 120)
VICTORY_BOTTOM = (196, 120, 20)
DEFEAT_TOP = (120, 136, 160)
DEFEAT_BOTTOM = (52, 60, 80)


def ribbon(canvas, ox, oy, w, h, top, bottom, rim):
    """A banner: a wide plate with swallow-tailed ends folding behind it."""
    tail = h * 0.55

    def shader(x, y):
        px, py = x + 0.5, y + 0.5
        out = CLEAR
        # The folded ends, darker, a little lower than the face.
        for side in (0, 1):
            u = px if side == 0 else w - px
            if u < tail * 1.4 and h * 0.22 < py < h * 0.95:
                notch = abs(py - h * 0.585) * 0.8
                if u > notch:
                    out = over(out, mix(bottom, (0, 0, 0), 0.35), min(1.0, u - notch))
        fw, fh = w - tail * 2, h * 0.78
        d = box_distance(px - tail, py, fw, fh, 10)
        if d < 0.5:
            out = over(out, mix(top, bottom, py / fh), coverage(d))
            out = over(out, rim, min(coverage(d), coverage(-d - 3)))
            out = over(out, (255, 255, 255), coverage(py - fh * 0.35) * coverage(d + 6) * 0.0 +
                       coverage(fh * 0.3 - py) * coverage(d + 6) * 0.22)
        return out

    paint(canvas, ox, oy, w, h, shader)


def rays(canvas, ox, oy, size, rgb, count, alpha):
    """A burst of soft rays round a bright middle, the turning light behind a prize."""
    c = size / 2

    def shader(x, y):
        dx, dy = x + 0.5 - c, y + 0.5 - c
        r = math.hypot(dx, dy) / c
        if r >= 1:
            return None
        beam = 0.5 + 0.5 * math.cos(math.atan2(dy, dx) * count)
        a = (beam ** 3 * 0.8 + max(0.0, 0.45 - r)) * (1 - r) * alpha
        return rgb + (a,) if a > 0 else None

    paint(canvas, ox, oy, size, size, lambda x, y: (lambda o: None if o is None else
                                                    tuple(float(v) for v in o))(shader(x, y)))


def vip_crown(canvas, ox, oy, size):
    """The VIP mark: the rooms' crown in gold on a dark disc with a red gem."""
    disc(canvas, ox, oy, size, WOOD_DARK)
    ring(canvas, ox, oy, size, GOLD, 4)
    shape_sprite(canvas, ox + size // 6, oy + size // 6, size * 2 // 3, crown, GOLD_LIGHT)
    disc(canvas, ox + size // 2 - 8, oy + int(size * 0.58) - 8, 16, RED)


def round_key(canvas, ox, oy, w, h, face, rim, mark):
    """A small round-cornered button; `mark` is "thumb", "plus" or "tick"."""
    fill_rounded(canvas, ox, oy + 3, w, h - 3, 16, lambda x, y: (0, 0, 0), alpha=0.35)
    fill_rounded(canvas, ox, oy, w, h - 4, 16, lambda x, y: mix(face, mix(face, (0, 0, 0), 0.35), y / h))
    ring_rounded(canvas, ox, oy, w, h - 4, 16, 3, rim, inset=1)
    s = h - 24
    x0, y0 = ox + (w - s) // 2, oy + 10

    def inside(u, v):
        if mark == "plus":
            return 1 if (abs(u) < 0.18 and abs(v) < 0.75) or (abs(v) < 0.18 and abs(u) < 0.75) else 0
        if mark == "tick":
            return 1 if min(segment_distance(u, v, -0.65, 0.0, -0.18, 0.45),
                            segment_distance(u, v, -0.18, 0.45, 0.7, -0.5)) < 0.17 else 0
        # a thumb up: a palm and a raised thumb
        return 1 if (-0.6 < u < 0.5 and -0.05 < v < 0.8) or (-0.2 < u < 0.15 and -0.85 < v <= -0.05) else 0
    shape_sprite(canvas, x0, y0, s, inside, CREAM)


def game_over_art(out):
    canvas = Canvas(1024, 960)
    sprites = {}
    place = placer(sprites)
    # One plate per language, as the screen asks for them; the words are the layout's labels, in
    # the player's language.
    for i, lang in enumerate(("en", "ar")):
        x, y = place("victory_" + lang, i * 408, 0, 400, 120)
        ribbon(canvas, x, y, 400, 120, VICTORY_TOP, VICTORY_BOTTOM, GOLD_DARK)
        x, y = place("defeat_" + lang, i * 408, 126, 400, 120)
        ribbon(canvas, x, y, 400, 120, DEFEAT_TOP, DEFEAT_BOTTOM, (30, 34, 48))
        x, y = place("winners_" + lang, i * 248, 252, 240, 64)
        plate(canvas, x, y, 240, 64, GOLD_LIGHT, GOLD, GOLD_DARK, (255, 246, 200))
        x, y = place("losers_" + lang, 496 + i * 248, 252, 240, 64)
        plate(canvas, x, y, 240, 64, DEFEAT_TOP, DEFEAT_BOTTOM, (30, 34, 48), (170, 180, 200))
    x, y = place("PrizeBg", 0, 322, 180, 180)
    rays(canvas, x, y, 180, GOLD_LIGHT, 12, 1.0)
    x, y = place("PrizeBg2", 184, 322, 180, 180)
    rays(canvas, x, y, 180, (255, 255, 255), 7, 0.6)
    x, y = place("Big Crystal", 368, 322, 120, 120)
    crystal(canvas, x, y, 120)
    x, y = place("vip-icon", 492, 322, 120, 120)
    vip_crown(canvas, x, y, 120)
    x, y = place("Crystal@2x~ipad", 616, 322, 48, 48)
    crystal(canvas, x, y, 48)
    x, y = place("PrizeCoin", 616, 374, 120, 120)
    coin(canvas, x, y, 120)
    x, y = place("PrizeNameBg", 740, 322, 180, 44, [22, 20, 22, 20])
    plate(canvas, x, y, 180, 44, TITLE_BAR, PANEL, GOLD_DARK, FELT)
    x, y = place("gg_btn", 740, 372, 96, 64)
    round_key(canvas, x, y, 96, 64, (40, 150, 80), GOLD, "thumb")
    x, y = place("sent_btn", 840, 372, 96, 64)
    round_key(canvas, x, y, 96, 64, GREY, GREY_LIGHT, "tick")
    x, y = place("add_friend_btn", 740, 440, 96, 64)
    round_key(canvas, x, y, 96, 64, (40, 110, 180), GOLD, "plus")
    x, y = place("add_friend_sent", 840, 440, 96, 64)
    round_key(canvas, x, y, 96, 64, GREY, GREY_LIGHT, "tick")
    x, y = place("XpTrack", 0, 506, 300, 28, [14, 14, 14, 14])
    bar_track(canvas, x, y, 300, 28)
    x, y = place("XpFill", 0, 540, 300, 20, [10, 10, 10, 10])
    fill_rounded(canvas, x, y, 300, 20, 10, lambda px, py: mix(CRYSTAL_LIGHT, CRYSTAL, py / 20))
    x, y = place("TeamPlate", 310, 506, 120, 120, [40, 40, 40, 40])
    seat_plate(canvas, x, y, 120, 120)
    x, y = place("Spark", 440, 506, 24, 24)
    disc(canvas, x, y, 24, GOLD_LIGHT, alpha=0.9)
    x, y = place("XpStar", 470, 506, 120, 120)
    star_badge(canvas, x, y, 120, GOLD_LIGHT, True)
    x, y = place("LeagueStar", 594, 506, 120, 120)
    star_badge(canvas, x, y, 120, (230, 90, 80), True)
    x, y = place("video_mark", 718, 506, 48, 48)
    disc(canvas, x, y, 48, RED)
    shape_sprite(canvas, x + 12, y + 12, 24, lambda u, v: 1 if -0.55 < u < 0.75 and abs(v) < (0.75 - u) * 0.6 else 0,
                 CREAM)
    x, y = place("social_btn", 770, 506, 96, 96)
    disc(canvas, x, y, 96, (150, 50, 140))
    ring(canvas, x + 24, y + 24, 48, CREAM, 6)
    disc(canvas, x + 66, y + 20, 10, CREAM)
    # An item won shows its picture, named by its product id: the taunt packs as in the chat, the
    # sheeshas as in the arena.
    taunt = 110
    for i, name in enumerate(("207", "208", "209", "210", "211", "212")):
        x, y = place(name, i * (taunt + 2 * PAD), 640, taunt, taunt)
        chat_taunt(canvas, x, y, taunt, name)
    left = 0
    for name, look in SHEESHA_LOOKS.items():
        w, h = (v // 2 for v in SHEESHA_SIZES[name])
        x, y = place(name, left, 760, w, h)
        sheesha(canvas, x, y, w, h, look)
        left += w + 2 * PAD
    write_atlas(out, "GameOver", canvas, sprites, filtered=True)

    pictures = os.path.join(out, "..", "GameOver")
    os.makedirs(pictures, exist_ok=True)
    glow = Canvas(512, 512)
    rays(glow, 0, 0, 512, VICTORY_TOP, 16, 0.9)
    with open(os.path.join(pictures, "VictoryBg.png"), "wb") as f:
        f.write(glow.png(True))
    panel = Canvas(640, 200)
    fill_rounded(panel, 0, 0, 640, 200, 30, lambda px, py: mix(PANEL, FELT_DARK, py / 200), alpha=0.92)
    ring_rounded(panel, 0, 0, 640, 200, 30, 4, GOLD, inset=1)
    ring_rounded(panel, 0, 0, 640, 200, 30, 1, GOLD_LIGHT, inset=9, alpha=0.5)
    with open(os.path.join(pictures, "ScorePanel.png"), "wb") as f:
        f.write(panel.png(True))


# ---- The player avatar: its atlas "Avatar" and its three pictures ----------------------------

def disc(canvas, ox, oy, size, rgb, inset=0.0, alpha=1.0):
    """A filled anti-aliased circle in a size x size cell."""
    c = size / 2
    r = c - inset
    for y in range(size):
        for x in range(size):
            d = math.hypot(x + 0.5 - c, y + 0.5 - c) - r
            canvas.blend(ox + x, oy + y, rgb, coverage(d) * alpha)


def ring(canvas, ox, oy, size, rgb, thickness, inset=0.0, alpha=1.0):
    c = size / 2
    r = c - inset - thickness / 2
    for y in range(size):
        for x in range(size):
            d = abs(math.hypot(x + 0.5 - c, y + 0.5 - c) - r) - thickness / 2
            canvas.blend(ox + x, oy + y, rgb, coverage(d) * alpha)


def silhouette(canvas, ox, oy, size, back, figure):
    """The avatar placeholder: a head and shoulders on a round ground."""
    disc(canvas, ox, oy, size, back)
    c = size / 2
    for y in range(size):
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            inside = math.hypot(px - c, py - c) <= c - 1
            head = math.hypot(px - c, py - size * 0.38) - size * 0.18
            body = math.hypot((px - c) / 1.25, py - size * 0.95) - size * 0.34
            d = min(head, body)
            if inside:
                canvas.blend(ox + x, oy + y, figure, coverage(d))


def bot_face(canvas, size):
    """The computer player: a round brass robot face."""
    disc(canvas, 0, 0, size, WOOD_DARK)
    disc(canvas, 0, 0, size, GOLD, inset=size * 0.12)
    c = size / 2
    for ex in (c - size * 0.16, c + size * 0.16):
        for y in range(size):
            for x in range(size):
                d = math.hypot(x + 0.5 - ex, y + 0.5 - size * 0.42) - size * 0.07
                canvas.blend(x, y, (40, 200, 230), coverage(d))
    for y in range(size):
        for x in range(size):
            u = x + 0.5 - c
            v = y + 0.5 - size * 0.64
            if abs(u) < size * 0.18 and abs(v) < size * 0.035:
                canvas.blend(x, y, WOOD_DARK, 1.0)
    for y in range(int(size * 0.02), int(size * 0.13)):
        for x in range(int(c - 2), int(c + 2)):
            canvas.blend(x, y, GOLD_DARK, 1.0)


def star_badge(canvas, ox, oy, size, rgb, filled):
    """A five-point star badge on a dark disc."""
    disc(canvas, ox, oy, size, WOOD_DARK)
    ring(canvas, ox, oy, size, rgb, 3)
    c = size / 2

    def inside(u, v):
        a = math.atan2(v, u) + math.pi / 2
        r = math.hypot(u, v)
        k = (a % (2 * math.pi / 5)) / (2 * math.pi / 5)
        edge = 0.34 + 0.34 * abs(k - 0.5) * 2
        return 1 if r < edge else 0
    shape_sprite(canvas, ox + int(size * 0.1), oy + int(size * 0.1), int(size * 0.8), inside,
                 rgb if filled else mix(rgb, WOOD_DARK, 0.35))


def flag(canvas, ox, oy, w, h, bands, vertical=False):
    for y in range(h):
        for x in range(w):
            t = (x / w) if vertical else (y / h)
            canvas.blend(ox + x, oy + y, bands[min(int(t * len(bands)), len(bands) - 1)], 1.0)


def soft_ellipse(canvas, ox, oy, w, h, rgb):
    """An ellipse filling its cell, solid at the centre and fading to nothing at its rim."""
    for y in range(h):
        for x in range(w):
            u = (x + 0.5) / w * 2 - 1
            v = (y + 0.5) / h * 2 - 1
            d = math.hypot(u, v)
            if d < 1:
                canvas.blend(ox + x, oy + y, rgb, (1 - d) ** 1.5)


def fire(canvas, ox, oy, w, h):
    """Three tongues of flame, widest at the base, hot yellow inside a red edge."""
    for y in range(h):
        for x in range(w):
            u = (x + 0.5) / w * 2 - 1
            v = (y + 0.5) / h  # 0 at the top, 1 at the base
            best = 0.0
            for cx, top, spread in ((-0.45, 0.35, 0.5), (0.45, 0.3, 0.5), (0.0, 0.0, 0.75)):
                if v < top:
                    continue
                t = (v - top) / (1 - top)
                half = spread * math.sin(min(t, 1.0) * math.pi * 0.62) ** 0.9
                if half <= 0:
                    continue
                inside = 1 - abs(u - cx) / half
                best = max(best, inside)
            if best > 0:
                rgb = mix((214, 50, 24), (255, 226, 110), min(1.0, best * 1.6))
                canvas.blend(ox + x, oy + y, rgb, min(1.0, best * 6))


def avatar_art(out):
    canvas = Canvas(512, 256)
    sprites = {}

    place = placer(sprites)

    # Borders round the 150 px picture: team colours, VIP gold and the entry-cost glow.
    for i, (name, rgb) in enumerate((("RedBorder", (220, 40, 40)), ("BlueBorder", (40, 200, 240)),
                                     ("VipBorder", GOLD), ("GlowBorder", GOLD_LIGHT))):
        x, y = place(name, i * 84, 0, 80, 80)
        ring(canvas, x, y, 80, rgb, 5)
    x, y = place("TimerRing", 336, 0, 80, 80)
    ring(canvas, x, y, 80, (120, 230, 90), 7)
    x, y = place("Fire", 420, 0, 84, 84)
    fire(canvas, x, y, 84, 84)
    # Tier badges, the recent-top-tier badges and the local-ranking badges.
    tiers = [(205, 127, 50), (192, 192, 200), GOLD, (90, 200, 220), (160, 90, 220), (230, 70, 70)]
    for i, rgb in enumerate(tiers):
        x, y = place("RankBadge%d_empty" % (i + 1), i * 44, 88, 40, 40)
        star_badge(canvas, x, y, 40, rgb, False)
    for p in range(1, 4):
        x, y = place("MasterReward%d_empty" % p, 264 + (p - 1) * 44, 88, 40, 40)
        star_badge(canvas, x, y, 40, GOLD_LIGHT, True)
    for i, (name, rgb) in enumerate((("BadgeFlag1", GOLD), ("BadgeFlag2", (200, 200, 210)),
                                     ("BadgeFlag3", (205, 127, 50)), ("BadgeFlag10", FELT))):
        x, y = place(name, i * 44, 132, 40, 40)
        disc(canvas, x, y, 40, WOOD_DARK)
        ring(canvas, x, y, 40, rgb, 4)
    # Country flags by country code, and a neutral one.
    flags = {"JO": [(0, 0, 0), (255, 255, 255), (0, 122, 61)], "SA": [(0, 108, 53)],
             "EG": [(206, 17, 38), (255, 255, 255), (0, 0, 0)], "AE": [(0, 115, 47), (255, 255, 255), (0, 0, 0)],
             "US": [(178, 34, 52), (255, 255, 255)] * 3 + [(178, 34, 52)], "XX": [GREY]}
    for i, (code, bands) in enumerate(flags.items()):
        x, y = place(code, 176 + i * 32, 132, 28, 20)
        flag(canvas, x, y, 28, 20, bands)
    # Suit markers by suit code: the shapes in white so the avatar tints them.
    for i, (code, inside) in enumerate((("c", club), ("d", diamond), ("h", heart), ("s", spade))):
        x, y = place(code, i * 36, 176, 32, 32)
        shape_sprite(canvas, x, y, 32, inside, (255, 255, 255))
    x, y = place("Crystal@2x~ipad", 148, 176, 32, 32)
    shape_sprite(canvas, x, y, 32, diamond, (90, 200, 240))
    # The entry cost's coin, beside the crystal it replaces for a coin fee.
    x, y = place("coin_small", 440, 176, 32, 32)
    coin(canvas, x, y, 32)
    x, y = place("Mic", 184, 176, 32, 32)
    disc(canvas, x, y, 32, (255, 255, 255), inset=6)
    x, y = place("MicMute", 220, 176, 32, 32)
    ring(canvas, x, y, 32, RED, 4)
    # The round ground every avatar stands on, under its picture.
    x, y = place("Backdrop", 256, 176, 76, 76)
    disc(canvas, x, y, 76, WOOD_DARK)
    # The soft shadow an avatar at the table casts on the felt.
    x, y = place("Shadow", 336, 176, 96, 32)
    soft_ellipse(canvas, x, y, 96, 32, (0, 0, 0))

    write_atlas(out, "Avatar", canvas, sprites)

    resources = os.path.join(out, "..")
    for name, back, figure in (("blankprofile", (120, 110, 96), CREAM_SHADE),
                               ("blankprofile2", (60, 60, 58), GREY_DARK)):
        picture = Canvas(128, 128)
        silhouette(picture, 0, 0, 128, back, figure)
        with open(os.path.join(resources, name + ".png"), "wb") as f:
            f.write(picture.png())
    os.makedirs(os.path.join(resources, "Images"), exist_ok=True)
    picture = Canvas(128, 128)
    bot_face(picture, 128)
    with open(os.path.join(resources, "Images", "KivraAvatar@2x.png"), "wb") as f:
        f.write(picture.png())


# ---- The playing cards: "Cards/<code>", the back "Cards/00" and "Cards/PrevRoundCards/<code>" ---

# The codes the development back end deals: the rank, then the suit letter.
CARD_RANKS = ["2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"]
CARD_SUITS = "HCSD"
CARD_RED = (196, 28, 40)
CARD_BLACK = (24, 24, 28)
CARD_EDGE = (150, 150, 146)


def arc(cx, cy, rx, ry, a0, a1, steps=24):
    """Points along an ellipse from angle a0 to a1 in degrees; y points down, so 90 is the bottom."""
    out = []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        out.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return out


def turned(stroke):
    return [(1 - x, 1 - y) for x, y in stroke]


# Each glyph is a few strokes (polylines) in a unit box, x to the right and y down.
_SIX = [arc(0.5, 0.7, 0.44, 0.29, 0, 360, 40), arc(0.92, 0.72, 0.86, 0.7, 252, 180)]
GLYPHS = {
    "2": [arc(0.5, 0.28, 0.44, 0.26, 190, 395) + [(0.03, 1.0), (1.0, 1.0)]],
    "3": [arc(0.5, 0.25, 0.4, 0.23, 205, 450), arc(0.5, 0.73, 0.46, 0.26, 270, 515)],
    "4": [[(0.74, 1.0), (0.74, 0.0), (0.0, 0.68), (1.0, 0.68)]],
    "5": [[(0.94, 0.0), (0.2, 0.0), (0.12, 0.46)] + arc(0.5, 0.68, 0.45, 0.31, 218, 505)],
    "6": _SIX,
    "7": [[(0.0, 0.0), (1.0, 0.0), (0.36, 1.0)]],
    "8": [arc(0.5, 0.25, 0.37, 0.24, 0, 360, 40), arc(0.5, 0.72, 0.46, 0.28, 0, 360, 40)],
    "9": [turned(s) for s in _SIX],
    "1": [[(0.05, 0.22), (0.62, 0.0), (0.62, 1.0)]],
    "0": [arc(0.5, 0.5, 0.46, 0.5, 0, 360, 40)],
    "J": [[(0.35, 0.0), (1.0, 0.0)], [(0.76, 0.0), (0.76, 0.68)] + arc(0.42, 0.68, 0.34, 0.32, 0, 165)],
    "Q": [arc(0.5, 0.47, 0.47, 0.47, 0, 360, 40), [(0.56, 0.7), (0.98, 1.02)]],
    "K": [[(0.06, 0.0), (0.06, 1.0)], [(0.94, 0.0), (0.06, 0.62)], [(0.34, 0.42), (0.98, 1.0)]],
    "A": [[(0.0, 1.0), (0.5, 0.0), (1.0, 1.0)], [(0.2, 0.64), (0.8, 0.64)]],
}


class Mask:
    """Coverage 0..1 per pixel, stamped onto a canvas in a colour, upright or turned round."""

    def __init__(self, width, height, values):
        self.width = width
        self.height = height
        self.values = values

    def stamp(self, canvas, ox, oy, rgb, upside_down=False):
        for y in range(self.height):
            for x in range(self.width):
                if upside_down:
                    a = self.values[(self.height - 1 - y) * self.width + (self.width - 1 - x)]
                else:
                    a = self.values[y * self.width + x]
                if a > 0:
                    canvas.blend(ox + x, oy + y, rgb, a)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def glyph_mask(rank, width, height, stroke):
    """The rank drawn with round-ended strokes in a width x height box; "10" puts a narrow one
    beside a narrower nought so it keeps the width of the other ranks."""
    parts = [("1", 0.0, 0.3), ("0", 0.4, 1.0)] if rank == "10" else [(rank, 0.0, 1.0)]
    pad = int(math.ceil(stroke / 2)) + 1
    segments = []
    for glyph, left, right in parts:
        for line in GLYPHS[glyph]:
            points = [(pad + (left + x * (right - left)) * width, pad + y * height) for x, y in line]
            segments += [(points[i], points[i + 1]) for i in range(len(points) - 1)]
    w, h = width + 2 * pad, height + 2 * pad
    values = []
    for y in range(h):
        for x in range(w):
            d = min(segment_distance(x + 0.5, y + 0.5, a[0], a[1], b[0], b[1]) for a, b in segments)
            values.append(coverage(d - stroke / 2))
    return Mask(w, h, values), pad


def suit_mask(inside, size, samples=4):
    return Mask(size, size, coverage_grid(inside, size, samples))


class CardLook:
    """The sizes of one card picture, all in pixels: the corner index (rank over a small suit) and
    the sign in the middle."""

    def __init__(self, width, height, radius, edge, rank_w, rank_h, stroke, corner_x, corner_y,
                 corner_suit, middle, ace_middle, court_middle, court_letter_h):
        self.width, self.height, self.radius, self.edge = width, height, radius, edge
        self.rank_w, self.rank_h, self.stroke = rank_w, rank_h, stroke
        self.corner_x, self.corner_y, self.corner_suit = corner_x, corner_y, corner_suit
        self.middle, self.ace_middle, self.court_middle = middle, ace_middle, court_middle
        self.court_letter_h = court_letter_h


FACE = CardLook(200, 280, 16, 2, 28, 42, 6.0, 9, 12, 28, 104, 132, 64, 58)
SMALL = CardLook(60, 84, 6, 1, 14, 20, 3.0, 3, 4, 13, 30, 36, 0, 0)
SUIT_SHAPES = {"H": heart, "C": club, "S": spade, "D": diamond}


def blank_card(look):
    canvas = Canvas(look.width, look.height)
    fill_rounded(canvas, 0, 0, look.width, look.height, look.radius, lambda x, y: CARD_EDGE)
    fill_rounded(canvas, 0, 0, look.width, look.height, look.radius, lambda x, y: (255, 255, 255),
                 inset=look.edge)
    return canvas


def card_face(look, base, rank, suit, masks):
    """One face: the index at the top-left corner and again, turned round, at the bottom-right, so
    the strip a fanned card shows reads either way up."""
    canvas = Canvas(look.width, look.height)
    canvas.px[:] = base.px
    rgb = CARD_RED if suit in "HD" else CARD_BLACK

    def mask(key, build):
        if key not in masks:
            masks[key] = build()
        return masks[key]

    glyph, pad = mask(("rank", rank, look.width),
                      lambda: glyph_mask(rank, look.rank_w, look.rank_h, look.stroke))
    pip = mask(("suit", suit, look.corner_suit), lambda: suit_mask(SUIT_SHAPES[suit], look.corner_suit))
    left, top = look.corner_x + 2, look.corner_y + 2
    pip_top = top + look.rank_h + int(max(2, look.stroke)) + 2
    pip_left = left + (look.rank_w - look.corner_suit) // 2
    for m, x, y in ((glyph, left - pad, top - pad), (pip, pip_left, pip_top)):
        m.stamp(canvas, x, y, rgb)
        m.stamp(canvas, look.width - x - m.width, look.height - y - m.height, rgb, upside_down=True)

    court = rank in "JQK" and look.court_middle > 0
    if court:
        # A court card: a gold frame round its letter above its suit.
        fx, fy = look.corner_x + look.rank_w + 12, 26
        fw, fh = look.width - 2 * fx, look.height - 2 * fy
        fill_rounded(canvas, fx, fy, fw, fh, 10, lambda x, y: mix(CREAM, CREAM_SHADE, y / fh))
        ring_rounded(canvas, fx, fy, fw, fh, 10, 3, GOLD)
        ring_rounded(canvas, fx, fy, fw, fh, 10, 1, GOLD_DARK, inset=6, alpha=0.8)
        letter, lpad = mask(("court", rank), lambda: glyph_mask(rank, int(look.court_letter_h * 0.7),
                                                                look.court_letter_h, look.stroke * 1.5))
        big = mask(("suit", suit, look.court_middle), lambda: suit_mask(SUIT_SHAPES[suit], look.court_middle))
        top = (look.height - (letter.height + 14 + big.height)) // 2
        letter.stamp(canvas, (look.width - letter.width) // 2, top, rgb)
        big.stamp(canvas, (look.width - big.width) // 2, top + letter.height + 14, rgb)
    else:
        size = look.ace_middle if rank == "A" else look.middle
        big = mask(("suit", suit, size), lambda: suit_mask(SUIT_SHAPES[suit], size))
        big.stamp(canvas, (look.width - size) // 2, (look.height - size) // 2, rgb)
    return canvas


def card_back(look):
    """The back: a lattice of gold lines over green felt inside a gold frame, a wooden medallion in
    the middle; the same turned round, so a card's back never shows which way up it was dealt."""
    canvas = blank_card(look)
    w, h = look.width, look.height
    inset = 8
    iw, ih = w - 2 * inset, h - 2 * inset
    cell = 20.0

    def pattern(x, y):
        u, v = x - iw / 2, y - ih / 2
        a = (u + v) / cell
        b = (u - v) / cell
        line = min(abs(a - round(a)), abs(b - round(b))) * cell
        shade = mix(FELT, FELT_DARK, 0.5 + 0.5 * math.cos(a * math.pi) * math.cos(b * math.pi))
        return mix(GOLD, shade, min(1.0, max(0.0, line - 0.8)))

    fill_rounded(canvas, inset, inset, iw, ih, 10, pattern)
    ring_rounded(canvas, inset, inset, iw, ih, 10, 3, GOLD)
    ring_rounded(canvas, inset, inset, iw, ih, 10, 1, GOLD_LIGHT, inset=6, alpha=0.8)
    # The medallion: a wooden oval in a gold rim with a gold diamond.
    cx, cy, rx, ry = w / 2, h / 2, 46, 62
    for y in range(int(cy - ry - 2), int(cy + ry + 3)):
        for x in range(int(cx - rx - 2), int(cx + rx + 3)):
            u, v = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
            d = (math.hypot(u, v) - 1) * min(rx, ry)
            canvas.blend(x, y, GOLD, coverage(d))
            canvas.blend(x, y, mix(WOOD, WOOD_DARK, min(1.0, math.hypot(u, v))), coverage(d + 4))
            if abs(u) * rx / 26 + abs(v) * ry / 40 <= 1:
                canvas.blend(x, y, GOLD_LIGHT if v < 0 else GOLD, 1.0)
    return canvas


def card_codes():
    return [rank + suit for suit in CARD_SUITS for rank in CARD_RANKS]


def card_art(resources):
    faces = os.path.join(resources, "Cards")
    small = os.path.join(faces, "PrevRoundCards")
    os.makedirs(small, exist_ok=True)
    for look, folder in ((FACE, faces), (SMALL, small)):
        base = blank_card(look)
        masks = {}
        for code in card_codes():
            with open(os.path.join(folder, code + ".png"), "wb") as f:
                f.write(card_face(look, base, code[:-1], code[-1], masks).png())
    with open(os.path.join(faces, "00.png"), "wb") as f:
        f.write(card_back(FACE).png())


# ---- The 3D trump pick: "Cards/Trump/Card<suit>" (the suit cards) and "Cards/Trump/Symbol<suit>"
# (the announced trump's symbol, on a clear ground) ---

TRUMP_SHAPES = {"H": (heart, CARD_RED), "D": (diamond, CARD_RED), "C": (club, CARD_BLACK), "S": (spade, CARD_BLACK)}


def trump_pick_art(resources):
    folder = os.path.join(resources, "Cards", "Trump")
    os.makedirs(folder, exist_ok=True)
    w, h = 100, 140
    for suit, (shape, ink) in TRUMP_SHAPES.items():
        card = Canvas(w, h)
        fill_rounded(card, 0, 0, w, h, 12, lambda x, y: mix((252, 248, 236), (226, 214, 186), y / h))
        ring_rounded(card, 0, 0, w, h, 12, 4, (196, 150, 52), inset=3)
        shape_sprite(card, 14, 34, 72, shape, ink)
        with open(os.path.join(folder, "Card" + suit + ".png"), "wb") as f:
            f.write(card.png())
        symbol = Canvas(128, 128)
        shape_sprite(symbol, 4, 4, 120, shape, (232, 182, 54))
        shape_sprite(symbol, 12, 12, 104, shape, ink)
        with open(os.path.join(folder, "Symbol" + suit + ".png"), "wb") as f:
            f.write(symbol.png())


# ---- The taunts thrown across the table: "Taunts/<name>", each on a clear ground, its top toward
# the seat that threw it ----------------------------------------------------------------------------

def taunt_art(resources):
    folder = os.path.join(resources, "Taunts")
    os.makedirs(folder, exist_ok=True)
    for name, draw in (("BoxingGlove", boxing_glove), ("SlapHand", slap_hand), ("ThumbsUp", thumbs_up),
                       ("AlarmClock", alarm_clock), ("HighFive", high_five), ("Chair", chair_front),
                       ("ChairArm", chair_arm), ("BrokenSeat", broken_seat), ("BrokenLegs", broken_legs)):
        picture = Canvas(192, 192)
        draw(picture, 0, 0, 192)
        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(picture.png())


def outlined(canvas, ox, oy, size, inside, rgb, rim, grow=1.08):
    """A shape over a darker copy of itself a little larger, so it reads on any ground."""
    shape_sprite(canvas, ox, oy, size, lambda u, v: inside(u / grow, v / grow), rim)
    shape_sprite(canvas, ox, oy, size, inside, rgb)


def slap_hand(canvas, ox, oy, size):
    """An open hand, fingers toward the thrower (up), the palm's lines drawn in."""
    outlined(canvas, ox, oy, size, lambda u, v: chat_palm(u * 1.1, v * 1.1), CHAT_SKIN, CHAT_SKIN_DARK)
    for y, x0, x1 in ((0.2, -0.3, 0.25), (0.34, -0.2, 0.3)):
        shape_sprite(canvas, ox, oy, size,
                     lambda u, v, y=y, x0=x0, x1=x1: 1 if x0 < u < x1 and abs(v - y - (u - x0) * 0.15) < 0.02 else 0,
                     CHAT_SKIN_DARK)


def thumbs_up(canvas, ox, oy, size):
    """A fist with its thumb raised, the folded fingers' creases drawn in."""
    outlined(canvas, ox, oy, size, lambda u, v: chat_thumb(u * 1.1, v * 1.1), CHAT_SKIN, CHAT_SKIN_DARK)
    for y in (0.14, 0.3, 0.46):
        shape_sprite(canvas, ox, oy, size, chat_rect(-0.06, y - 0.022, 0.26, y + 0.022), CHAT_SKIN_DARK)


def alarm_clock(canvas, ox, oy, size):
    """A red alarm clock ringing: two bells on top, a cream face with its hands, two feet."""
    gold, gold_dark = (230, 180, 40), (150, 104, 16)
    for side in (-1, 1):
        outlined(canvas, ox, oy, size, chat_disc(0.5 * side, -0.62, 0.24), gold, gold_dark)
        shape_sprite(canvas, ox, oy, size,
                     lambda u, v, s=side: 1 if abs(u - 0.5 * s) < 0.06 and -0.5 < v < -0.3 else 0, gold_dark)
        shape_sprite(canvas, ox, oy, size,
                     lambda u, v, s=side: 1 if abs((u - 0.45 * s) + (v - 0.78) * 0.6 * s) < 0.06 and 0.62 < v < 0.92
                     else 0, CHAT_INK)
    outlined(canvas, ox, oy, size, chat_disc(0, 0.1, 0.7), CHAT_RED, (120, 20, 24), 1.06)
    shape_sprite(canvas, ox, oy, size, chat_disc(0, 0.1, 0.56), (250, 248, 236))
    for k in range(12):
        a = k * math.pi / 6
        shape_sprite(canvas, ox, oy, size,
                     lambda u, v, a=a: 1 if math.hypot(u - 0.47 * math.sin(a), v - 0.1 + 0.47 * math.cos(a)) < 0.035
                     else 0, CHAT_INK)
    shape_sprite(canvas, ox, oy, size, chat_rect(-0.035, -0.3, 0.035, 0.12), CHAT_INK)
    shape_sprite(canvas, ox, oy, size, chat_rect(-0.03, 0.06, 0.32, 0.13), CHAT_INK)
    shape_sprite(canvas, ox, oy, size, chat_disc(0, 0.1, 0.06), CHAT_RED)


def high_five(canvas, ox, oy, size):
    """Two open hands meeting palm to palm, a flash between them."""
    for mirror in (-1, 1):
        outlined(canvas, ox, oy, size,
                 lambda u, v, m=mirror: chat_palm((u - 0.46 * m) * 1.5 * m, (v - 0.08) * 1.5), CHAT_SKIN,
                 CHAT_SKIN_DARK, 1.06)
    for a in (-0.5, 0, 0.5):
        shape_sprite(canvas, ox, oy, size,
                     lambda u, v, a=a: 1 if abs(u * math.cos(a) + (v + 0.55) * math.sin(a)) < 0.03 and
                     -0.95 < v + (u * math.sin(a)) * 0.0 < -0.62 else 0, (255, 226, 120))


CHAIR_WOOD, CHAIR_WOOD_SHADE = (168, 104, 52), (104, 60, 26)


def chair_front(canvas, ox, oy, size):
    """A wooden ladder-back chair seen from the front."""
    parts = (chat_rect(-0.5, -0.9, -0.36, 0.9), chat_rect(0.36, -0.9, 0.5, 0.9), chat_rect(-0.5, -0.12, 0.5, 0.08),
             chat_rect(-0.5, -0.8, 0.5, -0.64), chat_rect(-0.5, -0.48, 0.5, -0.34))
    outlined(canvas, ox, oy, size, lambda u, v: 1 if any(p(u, v) for p in parts) else 0, CHAIR_WOOD,
             CHAIR_WOOD_SHADE, 1.04)
    shape_sprite(canvas, ox, oy, size, chat_rect(-0.5, 0.08, 0.5, 0.16), CHAIR_WOOD_SHADE)


def chair_arm(canvas, ox, oy, size):
    """The thrower's forearm, its fist up."""
    outlined(canvas, ox, oy, size, lambda u, v: 1 if abs(u) < 0.16 and -0.5 < v < 0.95 else 0, CHAT_SKIN,
             CHAT_SKIN_DARK, 1.04)
    outlined(canvas, ox, oy, size, chat_disc(0, -0.62, 0.28), CHAT_SKIN, CHAT_SKIN_DARK)


def broken_seat(canvas, ox, oy, size):
    """The chair's seat split in two planks, thrown askew."""
    for cx, cy, a in ((-0.3, -0.1, 0.5), (0.32, 0.2, -0.35)):
        outlined(canvas, ox, oy, size,
                 lambda u, v, cx=cx, cy=cy, a=a: 1 if abs((u - cx) * math.cos(a) + (v - cy) * math.sin(a)) < 0.45
                 and abs(-(u - cx) * math.sin(a) + (v - cy) * math.cos(a)) < 0.16 else 0, CHAIR_WOOD,
                 CHAIR_WOOD_SHADE, 1.05)


def broken_legs(canvas, ox, oy, size):
    """Two of the chair's legs snapped off."""
    for cx, cy, a in ((-0.35, 0.1, 0.9), (0.3, -0.15, -0.6)):
        outlined(canvas, ox, oy, size,
                 lambda u, v, cx=cx, cy=cy, a=a: 1 if abs((u - cx) * math.cos(a) + (v - cy) * math.sin(a)) < 0.08
                 and abs(-(u - cx) * math.sin(a) + (v - cy) * math.cos(a)) < 0.6 else 0, CHAIR_WOOD_SHADE,
                 (60, 34, 14), 1.05)


def boxing_glove(canvas, ox, oy, size):
    """A red boxing glove seen from above, knuckles first: its laced white cuff toward the thrower
    (up), the fist and its thumb below, shaded from the upper left."""
    red, dark, light = (206, 36, 44), (110, 14, 22), (240, 92, 96)

    def fist(u, v, grow=0.0):
        return math.hypot((u - 0.06) / (0.6 + grow), (v - 0.3) / (0.6 + grow)) < 1

    def thumb(u, v, grow=0.0):
        # leaning along the fist's left side
        a, b = u + 0.5, v - 0.02
        x, y = a * 0.87 + b * 0.5, -a * 0.5 + b * 0.87
        return math.hypot(x / (0.2 + grow), y / (0.34 + grow)) < 1

    def cuff(u, v, grow=0.0):
        return abs(u) < 0.4 + grow and -0.92 - grow < v < -0.22

    def glove_at(grow):
        return lambda u, v: 1 if fist(u, v, grow) or thumb(u, v, grow) or cuff(u, v, grow) else 0

    shape_sprite(canvas, ox, oy, size, glove_at(0.06), dark)
    shape_sprite(canvas, ox, oy, size, lambda u, v: 1 if cuff(u, v) else 0, (244, 242, 236))
    shape_sprite(canvas, ox, oy, size, lambda u, v: 1 if cuff(u, v) and -0.5 < v < -0.38 else 0, red)
    for y in (-0.82, -0.7, -0.6):
        shape_sprite(canvas, ox, oy, size, lambda u, v, y=y: 1 if abs(u) < 0.14 and abs(v - y) < 0.025 else 0,
                     (150, 140, 128))
    shape_sprite(canvas, ox, oy, size, lambda u, v: 1 if fist(u, v) or thumb(u, v) else 0, red)
    shape_sprite(canvas, ox, oy, size,
                 lambda u, v: 1 if fist(u, v) and math.hypot(u + 0.12, v - 0.12) < 0.42 else 0, light)
    shape_sprite(canvas, ox, oy, size,
                 lambda u, v: 1 if thumb(u, v) and math.hypot(u + 0.55, v + 0.1) < 0.16 else 0, light)
    # The seam between thumb and fist, and the knuckles' creases near the front.
    shape_sprite(canvas, ox, oy, size,
                 lambda u, v: 1 if abs(math.hypot(u + 0.62, v - 0.3) - 0.34) < 0.025 and u > -0.36 and v < 0.45
                 else 0, dark)
    for x in (-0.18, 0.08, 0.34):
        shape_sprite(canvas, ox, oy, size,
                     lambda u, v, x=x: 1 if abs(u - x) < 0.022 and 0.68 < v < 0.8 else 0, dark)
    shape_sprite(canvas, ox, oy, size, lambda u, v: 1 if math.hypot(u + 0.2, v - 0.02) < 0.09 else 0,
                 (255, 214, 214))


# ---- The in-game menu: its atlas "Menu" ----------------------------------------------------------

MENU_GREEN = (70, 170, 90)
MENU_GREEN_DARK = (30, 96, 48)


def menu_switch(canvas, ox, oy, w, h, on):
    """A slide switch: a rounded track (green when on, grey when off) with a cream knob at its
    end."""
    r = h / 2
    top, bottom, rim = (MENU_GREEN, MENU_GREEN_DARK, (20, 64, 32)) if on else (GREY_LIGHT, GREY_DARK, (70, 70, 66))
    fill_rounded(canvas, ox, oy, w, h, r, lambda x, y: mix(top, bottom, y / h))
    ring_rounded(canvas, ox, oy, w, h, r, 2, rim)
    knob = h - 8
    kx = ox + (w - knob - 4 if on else 4)
    disc(canvas, kx, oy + 5, knob, (0, 0, 0), alpha=0.3)
    disc(canvas, kx, oy + 4, knob, CREAM)
    ring(canvas, kx, oy + 4, knob, GOLD_DARK, 2)


def music_note(u, v):
    """Two beamed eighth notes."""
    for cx in (-0.42, 0.38):
        if math.hypot((u - cx) / 1.25, v - 0.55) < 0.24:
            return 1
        if cx + 0.14 <= u <= cx + 0.26 and -0.62 <= v <= 0.55:
            return 1
    return 1 if -0.3 <= u <= 0.64 and -0.78 + (u + 0.3) * -0.1 <= v <= -0.5 + (u + 0.3) * -0.1 else 0


def phone_shaking(u, v):
    """A phone outline with two shake marks on each side."""
    if abs(u) <= 0.36 and abs(v) <= 0.8 and not (abs(u) <= 0.24 and -0.62 <= v <= 0.56):
        return 1
    if abs(u) <= 0.06 and 0.64 <= v <= 0.72:
        return 1
    for side in (-1, 1):
        for k, x in enumerate((0.52, 0.72)):
            if abs(u - side * x) <= 0.045 and abs(v) <= 0.42 - 0.14 * k:
                return 1
    return 0


def report_mark(u, v):
    """A speech bubble holding an exclamation mark, left open where the mark stands."""
    bubble = math.hypot(u / 0.92, (v + 0.1) / 0.72) <= 1
    tail = -0.5 <= u <= -0.1 and 0.45 <= v <= 0.92 and v - 0.45 <= (u + 0.5) * 1.2
    mark = (abs(u) <= 0.09 and -0.6 <= v <= 0.12) or math.hypot(u, v - 0.36) <= 0.1
    return 1 if (bubble or tail) and not mark else 0


def door_leaving(u, v):
    """An open door frame with an arrow leaving it to the right."""
    frame = (-0.8 <= u <= -0.1 and abs(v) <= 0.82) and not (-0.64 <= u <= -0.26 and abs(v) <= 0.66)
    shaft = -0.3 <= u <= 0.5 and abs(v) <= 0.1
    head = 0.4 <= u <= 0.9 and abs(v) <= (0.9 - u) * 0.9
    return 1 if frame or shaft or head else 0


def cross_mark(u, v):
    d1 = abs(u - v) / math.sqrt(2)
    d2 = abs(u + v) / math.sqrt(2)
    return 1 if min(d1, d2) <= 0.13 and abs(u) <= 0.62 and abs(v) <= 0.62 else 0


def league_points(canvas, ox, oy, size):
    """The league points: a gold star on a purple shield-like disc."""
    disc(canvas, ox, oy, size, PURPLE_DARK)
    disc(canvas, ox, oy, size, PURPLE, inset=3)

    def star(u, v):
        angle = math.atan2(v, u) + math.pi / 2
        r = math.hypot(u, v)
        k = (math.cos(5 * angle) + 1) / 2
        return 1 if r <= 0.34 + 0.36 * k else 0
    shape_sprite(canvas, ox + 4, oy + 4, size - 8, star, GOLD_LIGHT)


def menu_icon(canvas, ox, oy, size, inside):
    """A round gold plate with a cream picture on it, the look of the menu's rows."""
    disc(canvas, ox, oy, size, GOLD_DARK)
    disc(canvas, ox, oy, size, WOOD, inset=3)
    shape_sprite(canvas, ox + 12, oy + 12, size - 24, inside, CREAM)


def menu_art(out):
    canvas = Canvas(464, 148)
    sprites = {}
    place = placer(sprites)
    x, y = place("Kolvisa-Settings_4", 0, 0, 120, 60)
    menu_switch(canvas, x, y, 120, 60, on=False)
    x, y = place("Kolvisa-Settings_4a", 124, 0, 120, 60)
    menu_switch(canvas, x, y, 120, 60, on=True)
    x, y = place("coin_small", 248, 0, 40, 40)
    coin(canvas, x, y, 40)
    x, y = place("james", 292, 0, 40, 40)
    crystal(canvas, x, y, 40)
    x, y = place("LeaguePointsIconSmall", 336, 0, 40, 40)
    league_points(canvas, x, y, 40)
    x, y = place("MenuSound", 0, 68, 72, 72)
    disc(canvas, x, y, 72, GOLD_DARK)
    disc(canvas, x, y, 72, WOOD, inset=3)
    speaker(canvas, x + 12, y + 12, 48)
    icons = [("MenuMusic", music_note), ("MenuVibrate", phone_shaking), ("MenuReport", report_mark),
             ("MenuLeave", door_leaving), ("MenuClose", cross_mark)]
    for i, (name, inside) in enumerate(icons):
        x, y = place(name, 76 * (i + 1), 68, 72, 72)
        menu_icon(canvas, x, y, 72, inside)
    write_atlas(out, "Menu", canvas, sprites, filtered=True)


# ---- The first-game tutorial: the hand pointer ---------------------------------------------------

TUTORIAL_SKIN = (252, 226, 196)
TUTORIAL_SKIN_SHADE = (226, 184, 146)
TUTORIAL_EDGE = (60, 36, 22)


def tutorial_curled(x, y):
    """The three fingers folded into the palm, one under the other to the right of the index."""
    return [box_distance(x - 40, y - top, width, 20, 10)
            for top, width in ((52, 46), (70, 44), (88, 40))]


def tutorial_hand_distance(x, y):
    """A pointing hand: the index finger up (its tip at the top of a 96 x 120 box), the other
    fingers folded to its right, the thumb along its left."""
    finger = box_distance(x - 22, y - 4, 22, 74, 11)
    palm = box_distance(x - 18, y - 56, 58, 60, 18)
    thumb = math.hypot((x - 16) / 11.0, (y - 80) / 20.0) * 11 - 11
    return min(finger, palm, thumb, *tutorial_curled(x, y))


def tutorial_hand(canvas, ox, oy, w, h):
    def shader(px, py):
        x, y = px + 0.5, py + 0.5
        d = tutorial_hand_distance(x, y)
        if d > 1:
            return None
        shade = mix(TUTORIAL_SKIN, TUTORIAL_SKIN_SHADE, max(0.0, min(1.0, (y - 40) / 80.0)))
        rgb = mix(TUTORIAL_EDGE, shade, coverage(d + 4))
        # Creases: each folded finger's outline and the index finger's edge over the palm.
        creases = [abs(c) for c in tutorial_curled(x, y)]
        creases.append(abs(box_distance(x - 22, y - 4, 22, 74, 11)) if y > 54 else 99)
        line = coverage(min(creases) - 1.0)
        if line > 0:
            rgb = mix(rgb, TUTORIAL_EDGE, 0.75 * line)
        return rgb + (coverage(d),)

    paint(canvas, ox, oy, w, h, shader)


def tutorial_art(out):
    canvas = Canvas(128, 128)
    sprites = {}
    place = placer(sprites)
    x, y = place("Hand", 0, 0, 96, 120)
    tutorial_hand(canvas, x, y, 96, 120)
    write_atlas(out, "Tutorial", canvas, sprites)


# ---- The friendly room's invite popup: its row plate, status dot, share and close buttons -------

INVITE_GREEN = (46, 168, 86)
INVITE_GREEN_DARK = (18, 92, 44)


def share_glyph(u, v):
    """Three joined dots, the share sign, on -1..1."""
    u, v = (u + 1) / 2, (v + 1) / 2
    dots = [(0.72, 0.24), (0.28, 0.5), (0.72, 0.76)]
    for cx, cy in dots:
        if math.hypot(u - cx, v - cy) < 0.13:
            return 1
    for (ax, ay), (bx, by) in ((dots[0], dots[1]), (dots[1], dots[2])):
        t = max(0.0, min(1.0, ((u - ax) * (bx - ax) + (v - ay) * (by - ay)) / ((bx - ax) ** 2 + (by - ay) ** 2)))
        if math.hypot(u - (ax + t * (bx - ax)), v - (ay + t * (by - ay))) < 0.04:
            return 1
    return 0


def cross_glyph(u, v):
    """An X across the middle of -1..1."""
    u, v = (u + 1) / 2, (v + 1) / 2
    if not (0.2 < u < 0.8 and 0.2 < v < 0.8):
        return 0
    return 1 if abs(u - v) < 0.08 or abs(u + v - 1) < 0.08 else 0


def friend_invite_art(out):
    canvas = Canvas(256, 256)
    sprites = {}
    place = placer(sprites)
    # The row's plate; its rounded corners stay in the borders.
    x, y = place("RowPlate", 0, 0, 120, 80, [24, 24, 24, 24])
    fill_rounded(canvas, x, y, 120, 80, 20, lambda px, py: mix(CREAM, CREAM_SHADE, py / 80.0))
    ring_rounded(canvas, x, y, 120, 80, 20, 3, GOLD_DARK)
    # The status dot: drawn white, the layout and the code tint it.
    x, y = place("StatusDot", 124, 0, 32, 32)
    shape_sprite(canvas, x, y, 32, chat_disc(0, 0, 0.92), (255, 255, 255))
    # The share button: a round green face with the share sign.
    x, y = place("ShareBtn", 160, 0, 80, 80)
    shape_sprite(canvas, x, y, 80, chat_disc(0, 0, 0.96), INVITE_GREEN_DARK)
    shape_sprite(canvas, x + 4, y + 4, 72, chat_disc(0, 0, 0.96), INVITE_GREEN)
    shape_sprite(canvas, x + 12, y + 12, 56, share_glyph, (255, 255, 255))
    # The close button: a dark round face with an X.
    x, y = place("CloseBtn", 0, 84, 64, 64)
    shape_sprite(canvas, x, y, 64, chat_disc(0, 0, 0.96), WOOD_DARK)
    shape_sprite(canvas, x + 8, y + 8, 48, cross_glyph, (255, 255, 255))
    write_atlas(out, "FriendInvite", canvas, sprites)


# ---- The developer scene: the hidden trigger's badge ---------------------------------------------

def gear_glyph(u, v):
    """A gear of eight teeth round a hole, on -1..1."""
    r = math.hypot(u, v)
    tooth = math.cos(8 * math.atan2(v, u)) > 0.15
    return 1 if 0.26 < r < (0.8 if tooth else 0.6) else 0


def developer_tools_art(out):
    canvas = Canvas(128, 128)
    sprites = {}
    place = placer(sprites)
    # The trigger: a dark round badge in a gold ring with a cream gear.
    x, y = place("Trigger", 0, 0, 112, 112)
    shape_sprite(canvas, x, y, 112, chat_disc(0, 0, 0.98), GOLD)
    shape_sprite(canvas, x + 6, y + 6, 100, chat_disc(0, 0, 0.98), WOOD_DARK)
    shape_sprite(canvas, x + 22, y + 22, 68, gear_glyph, CREAM)
    write_atlas(out, "DeveloperTools", canvas, sprites)


if __name__ == "__main__":
    main()
