#!/usr/bin/env python3
"""Makes the garage's 17 sticker sets under assets/ (standard library only).

    tools/sticker_textures.py            # writes them
    tools/sticker_textures.py --check    # exits 1 when a file differs from what it would write

textures/stickers/sticker_N.png: 128 x 64, a decal drawn white-on-transparent with a dark
outline where it reads better, laid along a car's flank (u runs nose to tail, v bottom to
top) and, cut short, across its roof. materials/stickers/sticker_N.json: the lit blended
material the decals wear. Set 0 is a thin pinstripe (the free one); then racing stripes,
numbers, flames, chequers, lightning, waves, stars, dots, arrows, a sun, a tiger's stripes,
a split, a barcode and triangles.
"""

import argparse
import json
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools"))
from fx_textures import png  # noqa: E402
W, H = 128, 64
COUNT = 17
WHITE = (255, 255, 255)
INK = (20, 27, 45)
ACCENT = (245, 165, 36)
RED = (255, 85, 102)

# Seven-segment digits: segments a b c d e f g.
DIGITS = {"0": "abcdef", "1": "bc", "2": "abdeg", "3": "abcdg", "4": "bcfg", "5": "acdfg",
          "6": "acdefg", "7": "abc", "8": "abcdefg", "9": "abcdfg"}


def in_segment(x, y, seg, left, bottom, w, h, t):
    """Whether (x, y) lies on segment `seg` of a digit in the box left, bottom, w, h."""
    mid = bottom + h / 2
    top = bottom + h
    right = left + w
    horizontal = {"a": top - t, "g": mid - t / 2, "d": bottom}
    vertical = {"f": (left, mid, top), "b": (right - t, mid, top), "e": (left, bottom, mid),
                "c": (right - t, bottom, mid)}
    if seg in horizontal:
        y0 = horizontal[seg]
        return left <= x <= right and y0 <= y <= y0 + t
    x0, y0, y1 = vertical[seg]
    return x0 <= x <= x0 + t and y0 <= y <= y1


def number(text):
    def shape(x, y):
        n = len(text)
        w, h, gap = 26, 44, 8
        start = (W - (n * w + (n - 1) * gap)) / 2
        # A white disc behind the digits, as on a race car's door.
        if (x - W / 2) ** 2 / 52 ** 2 + (y - H / 2) ** 2 / 30 ** 2 > 1:
            return None
        for i, ch in enumerate(text):
            left = start + i * (w + gap)
            if any(in_segment(x, y, s, left, 10, w, h, 7) for s in DIGITS[ch]):
                return INK
        return WHITE
    return shape


def stripes(count, width, colour):
    def shape(x, y):
        band = H / 2 - count * width / 2 - (count - 1) * 3
        for i in range(count):
            y0 = band + i * (width + 6)
            if y0 <= y < y0 + width:
                return colour
        return None
    return shape


def flames(x, y):
    # Tongues licking back from the nose (u = 0), tapering towards the tail.
    reach = 90 + 22 * math.sin(y * 0.45) + 10 * math.sin(y * 1.3)
    edge = abs(y - H / 2) / (H / 2)
    if x > reach * (1 - edge ** 2):
        return None
    return RED if x > reach * (1 - edge ** 2) - 18 else ACCENT


def chequers(x, y):
    if y < 12 or y >= 52:
        return None
    return WHITE if (x // 10 + (y - 12) // 10) % 2 == 0 else INK


def lightning(x, y):
    zig = 40 + 12 * (1 if (x // 16) % 2 == 0 else -1) * ((x % 16) / 16 - 0.5) * 2
    return ACCENT if abs(y - zig) < 6 else None


def waves(x, y):
    for k in range(3):
        if abs(y - (18 + k * 14) - 5 * math.sin(x * 0.1 + k)) < 3:
            return WHITE
    return None


def stars(x, y):
    for cx in range(16, W, 32):
        cy = 32 + (8 if (cx // 32) % 2 else -8)
        dx, dy = x - cx, y - cy
        r = math.hypot(dx, dy)
        a = math.atan2(dy, dx)
        if r < 7 + 6 * (0.5 + 0.5 * math.cos(5 * a)):
            return ACCENT
    return None


def dots(x, y):
    size = 2 + x / 24
    return WHITE if math.hypot(x % 16 - 8, y % 16 - 8) < size else None


def arrows(x, y):
    phase = x % 32
    return ACCENT if 16 <= y < 48 and abs(y - 32) < 16 - abs(phase - 16) and phase > 4 else None


def sun(x, y):
    dx, dy = x - W / 2, y - H / 2
    r = math.hypot(dx, dy)
    if r < 14:
        return ACCENT
    a = math.atan2(dy, dx)
    return ACCENT if r < 30 and math.cos(12 * a) > 0.6 else None


def tiger(x, y):
    s = math.sin(x * 0.35 + 2.5 * math.sin(y * 0.09))
    return INK if s > 0.55 and 8 < y < 56 else None


def split(x, y):
    return WHITE if y > H / 2 + (x - W / 2) * 0.4 else None


def barcode(x, y):
    bars = [3, 1, 2, 1, 1, 3, 2, 1, 1, 2, 3, 1, 2, 2, 1, 1, 3, 1, 2, 1]
    if not (16 <= y < 48 and 24 <= x < 104):
        return None
    pos = x - 24
    on = True
    for b in bars:
        width = b * 2
        if pos < width:
            return INK if on else WHITE
        pos -= width
        on = not on
    return WHITE


def triangles(x, y):
    phase = x % 24
    return RED if y < 40 - abs(phase - 12) * 2 and y > 16 else None


SETS = [
    stripes(1, 3, WHITE),          # pinstripe
    stripes(2, 10, WHITE),         # twin racing stripes
    number("7"),
    flames,
    chequers,
    number("23"),
    lightning,
    stripes(3, 6, ACCENT),
    waves,
    stars,
    dots,
    arrows,
    sun,
    tiger,
    split,
    barcode,
    triangles,
]
assert len(SETS) == COUNT


def render(shape):
    rows = []
    for row in range(H):
        y = H - 1 - row  # v runs bottom to top
        line = []
        for x in range(W):
            c = shape(x + 0.5, y + 0.5)
            line += [*c, 255] if c else [0, 0, 0, 0]
        rows.append(line)
    return png(W, H, rows)


def material(i):
    return json.dumps({"type": "Material",
                       "fields": {"shader": "Transparent", "color": [1, 1, 1, 1],
                                  "mainTexture": f"textures/stickers/sticker_{i}"}}) + "\n"


def files():
    out = {}
    for i, shape in enumerate(SETS):
        out[ROOT / "assets" / "textures" / "stickers" / f"sticker_{i}.png"] = render(shape)
        out[ROOT / "assets" / "materials" / "stickers" / f"sticker_{i}.json"] = material(i).encode()
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    stale = []
    for path, data in files().items():
        if args.check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(path.relative_to(ROOT))
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    if stale:
        print("not current (run tools/sticker_textures.py):", *stale)
        sys.exit(1)


if __name__ == "__main__":
    main()
