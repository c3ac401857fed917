#!/usr/bin/env python3
"""Reference model of gr::SurfaceFormat::copyPixels, written from the format
table and the channel-mask rules.

Each argument is one request "DST,SRC,PAL,COUNT,SRCHEX,PALHEX,DSTHEX": the
format numbers of the destination, source and palette, the pixel count, the
source bytes, the palette bytes (may be empty: no palette) and the destination
bytes before the copy. Prints, per request, the destination bytes after it in
hex.
With the one argument "table" it prints the format table instead, one format
per line: number, name, bits, red, green, blue and alpha mask.
"""

import math
import struct
import sys
from fractions import Fraction

# number: (name, bits, red, green, blue, alpha)
FORMATS = [
    ("UNKNOWN", 0, 0, 0, 0, 0),
    ("R8G8B8", 24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0),
    ("B8G8R8", 24, 0x000000FF, 0x0000FF00, 0x00FF0000, 0),
    ("A8R8G8B8", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000),
    ("X8R8G8B8", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0),
    ("X8B8G8R8", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0),
    ("A8B8G8R8", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000),
    ("R5G6B5", 16, 0xF800, 0x07E0, 0x001F, 0),
    ("R5G5B5", 16, 0x7C00, 0x03E0, 0x001F, 0),
    ("R6G6B6", 32, 0x0003F000, 0x00000FC0, 0x0000003F, 0),
    ("P4", 4, 0, 0, 0, 0),
    ("P8", 8, 0, 0, 0, 0),
    ("L8", 8, 0xFF, 0xFF, 0xFF, 0),
    ("A8L8", 16, 0x00FF, 0x00FF, 0x00FF, 0xFF00),
    ("A1R5G5B5", 16, 0x7C00, 0x03E0, 0x001F, 0x8000),
    ("X4R4G4B4", 16, 0x0F00, 0x00F0, 0x000F, 0),
    ("A4R4G4B4", 16, 0x0F00, 0x00F0, 0x000F, 0xF000),
    ("A4B4G4R4", 16, 0x000F, 0x00F0, 0x0F00, 0xF000),
    ("R4G4B4A4", 16, 0xF000, 0x0F00, 0x00F0, 0x000F),
    ("A1B5G5R5", 16, 0x001F, 0x03E0, 0x7C00, 0x8000),
    ("R5G5B5A1", 16, 0xF800, 0x07C0, 0x003E, 0x0001),
    ("R3G3B2", 8, 0xE0, 0x1C, 0x03, 0),
    ("R3G2B3", 8, 0xE0, 0x18, 0x07, 0),
    ("A8", 8, 0, 0, 0, 0xFF),
    ("A8R3G3B2", 16, 0x00E0, 0x001C, 0x0003, 0xFF00),
    ("A8R3G2B3", 16, 0x00E0, 0x0018, 0x0007, 0xFF00),
    ("DXT1", 0, 0, 0, 0, 0),
    ("DXT3", 0, 0, 0, 0, 0),
    ("DXT5", 0, 0, 0, 0, 0),
    ("RGB_PVRTC_GL_2BPP", 2, 0, 0, 0, 0),
    ("RGBA_PVRTC_GL_2BPP", 2, 0, 0, 0, 0),
    ("RGB_PVRTC_GL_4BPP", 4, 0, 0, 0, 0),
    ("RGBA_PVRTC_GL_4BPP", 4, 0, 0, 0, 0),
    ("ETC1_RGB_4BPP", 4, 0, 0, 0, 0),
    ("R16F", 16, 0, 0, 0, 0),
    ("G16R16F", 32, 0, 0, 0, 0),
    ("A16B16G16R16F", 64, 0, 0, 0, 0),
    ("R32F", 32, 0, 0, 0, 0),
    ("G32R32F", 64, 0, 0, 0, 0),
    ("A32B32G32R32F", 128, 0, 0, 0, 0),
    ("D32", 32, 0, 0, 0, 0),
    ("D24", 24, 0, 0, 0, 0),
    ("D16", 16, 0, 0, 0, 0),
    ("D24S8", 32, 0, 0, 0, 0),
]

# float formats: (bits per channel, positions of red, green, blue, alpha)
FLOATS = {
    34: (16, [0, None, None, None]),
    35: (16, [0, 1, None, None]),
    36: (16, [0, 1, 2, 3]),
    37: (32, [0, None, None, None]),
    38: (32, [0, 1, None, None]),
    39: (32, [0, 1, 2, 3]),
}

COMPRESSED = range(26, 34)


def bits_of(f):
    return FORMATS[f][1]


def masks_of(f):
    return FORMATS[f][2:6]


def f32(x):
    """x rounded to the nearest 32-bit float."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def half_to_float(h):
    return struct.unpack("<e", struct.pack("<H", h))[0]


def float_to_half(v):
    """Nearest half, a tie going away from zero."""
    if math.isnan(v):
        b = struct.unpack("<I", struct.pack("<f", v))[0]
        m = (b & 0x7FFFFF) >> 13
        return (b >> 16 & 0x8000) | 0x7C00 | (m if m else 1)
    sign = 0x8000 if math.copysign(1.0, v) < 0 else 0
    a = Fraction(abs(v)) if not math.isinf(v) else None
    if a is None or a >= Fraction(65520):
        return sign | 0x7C00
    if a < Fraction(1, 2 ** 14):
        n = math.floor(a * 2 ** 24 + Fraction(1, 2))
        return sign | n  # n = 1024 is the smallest normal
    _, e = math.frexp(float(a))
    e -= 1  # a = 1.m x 2^e
    n = math.floor(a / Fraction(2) ** (e - 10) + Fraction(1, 2))
    if n == 2048:
        n, e = 1024, e + 1
    if e > 15:
        return sign | 0x7C00
    return sign | (e + 15) << 10 | (n - 1024)


def to_byte(v):
    if math.isnan(v) or v < 0:
        return 0
    if v > 1:
        return 255
    return math.trunc(f32(v * 255))


class Bits:
    """A byte array addressed in bits; 4-bit units split a byte."""

    def __init__(self, data):
        self.data = bytearray(data)

    def get_int(self, byte, nbytes):
        return int.from_bytes(self.data[byte:byte + nbytes], "little")

    def set_int(self, byte, nbytes, v):
        self.data[byte:byte + nbytes] = (v & ((1 << 8 * nbytes) - 1)).to_bytes(nbytes, "little")


def int_bytes(bits):
    if bits == 0:
        return 0
    return 1 if bits <= 8 else 2 if bits <= 16 else 3 if bits <= 24 else 4


def channels_from(fmt, buf, at):
    """(eight-bit values or None, floats or None) of the pixel at byte at."""
    if fmt in FLOATS:
        cb, pos = FLOATS[fmt]
        vals = []
        for k in range(4):
            if pos[k] is None:
                vals.append(1.0 if k == 3 else 0.0)
            elif cb == 16:
                vals.append(half_to_float(buf.get_int(at + 2 * pos[k], 2)))
            else:
                vals.append(struct.unpack("<f", bytes(buf.data[at + 4 * pos[k]:at + 4 * pos[k] + 4]))[0])
        return None, vals
    v = buf.get_int(at, int_bytes(bits_of(fmt)))
    out = []
    for m in masks_of(fmt):
        if m == 0:
            out.append(None)
            continue
        low = (m & -m).bit_length() - 1
        n = bin(m).count("1")
        out.append(((v & m) >> low) << (8 - n))
    return out, None


def copy(dst, src, pal, count, src_bytes, pal_bytes, dst_bytes):
    out = Bits(dst_bytes)
    if count <= 0:
        return out.data
    if dst == src:
        nbits = bits_of(src) * count
        out.data[:nbits // 8] = src_bytes[:nbits // 8]
        rest = nbits % 8
        if rest:
            keep = 0xFF >> rest
            out.data[nbits // 8] = (out.data[nbits // 8] & keep) | (src_bytes[nbits // 8] & ~keep & 0xFF)
        return out.data
    if dst in COMPRESSED or src in COMPRESSED:
        return out.data
    sbuf = Bits(src_bytes)
    palette = src in (10, 11)
    if palette and (not pal_bytes or pal in COMPRESSED):
        return out.data
    chan_fmt = pal if palette else src
    pbuf = Bits(pal_bytes)
    if chan_fmt in FLOATS:
        entry = bits_of(chan_fmt) // 8
    else:
        entry = int_bytes(bits_of(chan_fmt))
    sbit = dbit = 0
    for _ in range(count):
        if palette:
            b = sbuf.data[sbit // 8]
            if bits_of(src) == 8:
                index = b
            else:
                index = b >> 4 if sbit % 8 == 0 else b & 15
            eights, floats = channels_from(chan_fmt, pbuf, index * entry)
        else:
            eights, floats = channels_from(chan_fmt, sbuf, sbit // 8)
        if dst in FLOATS:
            cb, pos = FLOATS[dst]
            if floats is None:
                floats = [f32((e or 0) / 255) for e in eights]
            for k in range(4):
                if pos[k] is None:
                    continue
                at = dbit // 8 + pos[k] * cb // 8
                if cb == 16:
                    out.set_int(at, 2, float_to_half(floats[k]))
                else:
                    out.data[at:at + 4] = struct.pack("<f", floats[k])
        else:
            if eights is None:
                eights = [to_byte(v) for v in floats]
            masks = masks_of(dst)
            word = ~masks[0] & 0xFFFFFFFF
            for k in range(4):
                m = masks[k]
                if eights[k] is None:
                    word |= m
                    continue
                low = (m & -m).bit_length() - 1 if m else 0
                n = bin(m).count("1")
                word = (word & ~m) | ((eights[k] >> (8 - n)) << low)
            db = bits_of(dst)
            at = dbit // 8
            if db == 4:
                if dbit % 8 == 0:
                    out.data[at] = (out.data[at] & 0xF0) | (word & 0xF)
                else:
                    out.data[at] = (out.data[at] & 0x0F) | (word & 0xF) << 4
            elif db in (8, 16, 24, 32):
                out.set_int(at, db // 8, word)
        sbit += bits_of(src)
        dbit += bits_of(dst)
    return out.data


def main():
    if sys.argv[1:] == ["table"]:
        for n, (name, bits, r, g, b, a) in enumerate(FORMATS):
            print(n, name, bits, r, g, b, a)
        return
    for request in sys.argv[1:]:
        d, s, p, n, sh, ph, dh = request.split(",")
        result = copy(int(d), int(s), int(p), int(n), bytes.fromhex(sh), bytes.fromhex(ph),
                      bytes.fromhex(dh))
        print(result.hex())


if __name__ == "__main__":
    main()
