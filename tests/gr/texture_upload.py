#!/usr/bin/env python3
"""Reference for texture uploads read back as 8-bit RGBA.

Each argument is one request "FORMAT,HEX": a surface format number and the
pixel bytes of one row in that format. Prints, per request, the RGBA bytes
that OpenGL should give back for them, in hex. Each channel is taken from the
format's masks (pixel_model.py beside this file) of a little-endian pixel and
scaled from its n bits to 8 with rounding; a format without alpha reads as
opaque.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pixel_model import FORMATS  # noqa: E402


def channel(pixel, mask, absent):
    if mask == 0:
        return absent
    shift = (mask & -mask).bit_length() - 1
    top = mask >> shift
    return ((pixel & mask) >> shift) * 255 * 2 // top + 1 >> 1


def expected(number, data):
    _, bits, r, g, b, a = FORMATS[number]
    size = bits // 8
    out = bytearray()
    for at in range(0, len(data) - size + 1, size):
        p = int.from_bytes(data[at:at + size], "little")
        out += bytes([channel(p, r, 0), channel(p, g, 0), channel(p, b, 0), channel(p, a, 255)])
    return out.hex()


for request in sys.argv[1:]:
    number, hexdata = request.split(",")
    print(expected(int(number), bytes.fromhex(hexdata)))
