#!/usr/bin/env python3
"""Writes the binary fixtures of the resource tests (PNG, WAV, Ogg Vorbis, TrueType).

Run from anywhere: python3 tests/data/resources/make_test_data.py
The Ogg files need oggenc (Debian package vorbis-tools); the others need only Python.
Every value here is one the tests check, so change both together.
"""

import math
import os
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(path, data):
    full = os.path.join(HERE, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


# --- PNG ---------------------------------------------------------------------------------

def png(width, height, rows, color_type):
    """rows: a list of byte strings, one per row, already in the colour type's layout."""
    def chunk(tag, body):
        return (struct.pack(">I", len(body)) + tag + body +
                struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + row for row in rows)  # filter type 0 on every row
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def rgba_png(pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    rows = [bytes(c for p in row for c in p) for row in pixels]
    return png(len(pixels[0]), len(pixels), rows, 6)


R, G, B, W, K = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255,) * 4, (0, 0, 0, 0)

# 4 x 2: top row red, green, blue, white; bottom row transparent, then half-alpha grey.
write("textures/checker.png", rgba_png([[R, G, B, W], [K, (128, 128, 128, 128), K, K]]))
# Grey without alpha: the loader expands it to opaque RGBA.
write("textures/gray.png", png(2, 1, [bytes([10, 200])], 0))

for i, colour in enumerate([R, G, B], start=1):
    write(f"sprites/dummyAvatar/avatar_0{i}.png", rgba_png([[colour] * 2] * 2))
# An 8 x 4 atlas: its left half red, its right half blue (regions in atlas.sprite.json).
write("sprites/ui/atlas.png", rgba_png([[R] * 4 + [B] * 4] * 4))

# --- WAV ---------------------------------------------------------------------------------

def wav(channels, rate, bits, frames):
    data = bytes(frames)
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * bits // 8,
                      channels * bits // 8, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(frames)) + frames
    if len(frames) % 2:
        body += b"\x00"
    return b"RIFF" + struct.pack("<I", len(body)) + body


# Mono 8-bit, 8000 Hz: 0, 128 (silence), 255 and 64 give -32768, 0, 32512, -16384.
write("audio/beep8.wav", wav(1, 8000, 8, bytes([0, 128, 255, 64])))
# Stereo 16-bit, 44100 Hz, 3 frames: (1000, -1000), (32767, -32768), (0, 7).
write("audio/beep16.wav",
      wav(2, 44100, 16, struct.pack("<6h", 1000, -1000, 32767, -32768, 0, 7)))

# --- Ogg Vorbis --------------------------------------------------------------------------

def sine_wav(channels, rate, frames, hz, amplitude):
    samples = []
    for i in range(frames):
        v = int(amplitude * math.sin(2 * math.pi * hz * i / rate))
        samples += [v] * channels
    return wav(channels, rate, 16, struct.pack(f"<{len(samples)}h", *samples))


def ogg(path, channels, rate, frames):
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "in.wav")
        with open(source, "wb") as f:
            f.write(sine_wav(channels, rate, frames, 440, 16000))
        # A fixed stream serial keeps the output the same from run to run.
        subprocess.run(["oggenc", "-Q", "-q", "0", "--serial", "1", "-o",
                        os.path.join(HERE, path), source], check=True)


ogg("audio/tone.ogg", 1, 22050, 5512)
ogg("audio/music.ogg", 2, 44100, 22050)

# --- TrueType ----------------------------------------------------------------------------

def ttf():
    """Three glyphs: .notdef (empty), "A" a square, "B" a composite of "A" moved right."""
    square = struct.pack(">hhhhh", 1, 100, 0, 500, 700) + struct.pack(">HH", 3, 0)
    square += bytes([1, 1, 1, 1])  # four on-curve points, 16-bit coordinates
    square += struct.pack(">4h", 100, 0, 400, 0) + struct.pack(">4h", 0, 700, 0, -700)
    composite = struct.pack(">hhhhh", -1, 150, 0, 550, 700)
    composite += struct.pack(">HHhh", 0x0003, 1, 50, 0)  # word args, xy offsets, glyph 1
    glyf = square + composite
    loca = struct.pack(">4H", 0, 0, len(square) // 2, len(glyf) // 2)
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000,
                       0, 0, 100, 0, 550, 700, 0, 8, 2, 0, 0)
    hhea = struct.pack(">Ihhh Hhhh hhh hhhh hH".replace(" ", ""), 0x00010000, 800, -200, 90,
                       600, 100, 50, 550, 1, 0, 0, 0, 0, 0, 0, 0, 3)
    maxp = struct.pack(">IH", 0x00005000, 3)
    hmtx = struct.pack(">6h", 500, 0, 600, 100, 650, 150)
    segments = [(0x41, 0x42, 1 - 0x41), (0xFFFF, 0xFFFF, 1)]
    n = len(segments)
    fmt4 = struct.pack(">HHHHHHH", 4, 16 + 8 * n, 0, 2 * n, 4, 1, 0)
    fmt4 += struct.pack(f">{n}H", *[s[1] for s in segments]) + b"\x00\x00"
    fmt4 += struct.pack(f">{n}H", *[s[0] for s in segments])
    fmt4 += struct.pack(f">{n}h", *[s[2] for s in segments]) + bytes(2 * n)
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + fmt4
    tables = sorted({b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx,
                     b"loca": loca, b"maxp": maxp}.items())
    count = len(tables)
    out = struct.pack(">IHHHH", 0x00010000, count, 64, 2, count * 16 - 64)
    offset = 12 + 16 * count
    directory, body = b"", b""
    for tag, data in tables:
        padded = data + bytes(-len(data) % 4)
        checksum = sum(struct.unpack(f">{len(padded) // 4}I", padded)) & 0xFFFFFFFF
        directory += tag + struct.pack(">III", checksum, offset + len(body), len(data))
        body += padded
    return out + directory + body


write("fonts/Tiny.ttf", ttf())
