#!/usr/bin/env python3
"""Makes the effects' and the interface's textures under assets/textures/ (standard library only).

    tools/fx_textures.py            # writes them
    tools/fx_textures.py --check    # exits 1 when a file differs from what it would write

shield.png: 64 x 64, white with an alpha pattern of soft diagonal bands and a faint ripple;
the shield bubble's material tints it and its ShieldMovem scrolls it sideways, so the
bands slide round the car. The bands repeat across the texture, so it tiles.

ui/rounded.png, ui/rounded_small.png: white rounded rectangles (corner radius 24 and 12
pixels, edges smoothed over a pixel) with a nine-slice border just wider than the corner in
their .sprite.json, so an Image of type Sliced draws a panel or a button of any size with
round corners in the image's own colour (one canvas unit per pixel at 1920 x 1080).
ui/outline.png: a 5-pixel white ring with the same corners, sliced without its middle, for
the focus frame drawn just outside a widget.
"""

import argparse
import json
import math
import pathlib
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent


def png(width, height, rgba_rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def shield():
    size = 64
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            u, v = x / size, y / size
            band = 0.5 + 0.5 * math.sin(2 * math.pi * (2 * u + v))
            ripple = 0.5 + 0.5 * math.sin(2 * math.pi * (4 * u - 2 * v))
            alpha = 0.25 + 0.55 * band**3 + 0.2 * ripple**4
            row += bytes([255, 255, 255, int(max(0.0, min(1.0, alpha)) * 255)])
        rows.append(row)
    return png(size, size, rows)


def rounded_alpha(size, radius, x, y, ring=None):
    """Coverage of pixel (x, y) by a rounded square filling the image (a ring of width
    `ring` along its edge when given), from the signed distance to its outline."""
    half = size / 2
    qx = abs(x + 0.5 - half) - (half - radius)
    qy = abs(y + 0.5 - half) - (half - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius
    alpha = min(1.0, max(0.0, 0.5 - outside))
    if ring is not None:
        alpha *= min(1.0, max(0.0, 0.5 + outside + ring))
    return alpha


def rounded_png(size, radius, ring=None):
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            row += bytes([255, 255, 255, round(rounded_alpha(size, radius, x, y, ring) * 255)])
        rows.append(row)
    return png(size, size, rows)


def sidecar(border):
    return (json.dumps({"pixelsPerUnit": 100, "border": [border] * 4}) + "\n").encode()


TEXTURES = {
    "textures/fx/shield.png": shield,
    "textures/ui/rounded.png": lambda: rounded_png(64, 24),
    "textures/ui/rounded.sprite.json": lambda: sidecar(26),
    "textures/ui/rounded_small.png": lambda: rounded_png(32, 12),
    "textures/ui/rounded_small.sprite.json": lambda: sidecar(13),
    "textures/ui/outline.png": lambda: rounded_png(72, 28, ring=5),
    "textures/ui/outline.sprite.json": lambda: sidecar(30),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    parser.add_argument("--assets", type=pathlib.Path, default=ROOT / "assets")
    args = parser.parse_args()
    stale = []
    for name, make in TEXTURES.items():
        path = args.assets / name
        data = make()
        if args.check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(name)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
    for name in stale:
        print(f"{name}: differs from what tools/fx_textures.py makes; run it", file=sys.stderr)
    if args.check and not stale:
        print(f"fx_textures: {len(TEXTURES)} textures current")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
