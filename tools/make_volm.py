#!/usr/bin/env python3
"""Writes VOLM resource files and the PNG sheets they name, from a JSON description.

    make_volm.py DESCRIPTION.json OUTPUT_DIR [NAME ...]

writes every file of the description (or only the NAMEs given) into OUTPUT_DIR,
making folders as needed. The description is one JSON object:

    {
      "images": { "<name>.png": IMAGE, ... },
      "files":  { "<name>": FILE, ... }
    }

IMAGE: an RGBA PNG of "width" x "height" pixels, filled with "fill" (hex
RRGGBBAA, default transparent black); "pattern": "xy" paints pixel (x, y) as
R = x, G = y, B = 7x + 13y (each mod 256), opaque, so every crop is distinct;
"rects" is a list of {"x", "y", "w", "h", "color"} painted on top, in order.

FILE is one of
  {"chunks": [CHUNK, ...]}        the chunked form: "VOLM", the u32 count of the
                                  bytes that follow, the chunk records. "length"
                                  sets that count outright, "length_delta" adds
                                  to the true one.
  {"legacy": "sprites", "image", "sprites": [SPRITE, ...]}
  {"legacy": "font", "image", "leading", "tracking", "glyphs": [GLYPH, ...]}
  {"legacy": "text", "languages": [...], "ids": [...], "texts": {LANG: [...]}}
                                  the headerless forms (text offsets are computed)
  {"hex": "..."}                  the bytes given

CHUNK: {"id": four characters, ...}. Every chunk takes "size" (the stored
payload size instead of the true one), "hex" (the payload bytes outright) and
"version" (default 1, written in front of the fields of the known kinds).
  SPRT: "image", "sprites": [SPRITE, ...]
  COMP: "composites": [{"name", "parts": [{"sprite", "x", "y"}, ...]}, ...]
  FONT: "image", "leading", "tracking", "glyphs": [GLYPH, ...]
  TEXT: "records": [{"id": "LDAT" | "LIDS" | "TXGP" | other, "strings": [...],
        "size", "hex"}, ...]; or the short form "languages", "ids" and
        "texts": {LANG: [...]}, which writes LDAT, LIDS and one TXGP per language.
SPRITE: {"name", "x", "y", "width", "height", "pivotX", "pivotY"}
GLYPH:  {"char" (one character) or "code", "x", "y", "width", "height", "baseline"}
Lists that carry a count ("sprites", "composites", "parts", "glyphs", the
LDAT and LIDS "strings") take "<list>_count" beside them to store another
count (for example "sprites_count": -1). Numbers missing from an object are 0.
Strings are stored as an s16 byte count and UTF-8.

What the engine makes of the fields:
  - A sheet's or font's "image" is a file name relative to the folder of the
    resource file itself, not to the data folder: "images/HUD.dat" naming
    "hud.png" loads images/hud.png.
  - A sprite's x, y, width and height cut it from the image, in pixels; its
    pivotX and pivotY are measured from the sprite's own top-left corner.
    The engine draws a sprite at its own pixel size (a game object's sprite
    is never stretched to the object's body).
  - A glyph's "baseline" is the baseline's row counted from the glyph's top:
    a glyph of height 8 standing on the baseline has baseline 8, a comma of
    height 4 that reaches 2 rows below it has baseline 2. A glyph's width is
    also its advance; "tracking" is added after every drawn glyph (not
    counted by res.getStringWidth); "leading" is the font's extra line
    spacing (res.getFontLeading).
  - Pictures must have premultiplied alpha (each colour channel already
    multiplied by the alpha): the engine blends source plus destination
    times one minus the source's alpha, so a straight-alpha picture shows
    too bright wherever it is partly transparent. Half-transparent red is
    "80000080", not "ff000080".
  - Write the chunked form ("chunks") for new files: it carries a version,
    the sample's files use it, and it is the only form a composite sprite
    set has. The legacy forms (no header) are read too, for older sheets,
    fonts and text sets.

docs/scripting.md ("Resource files") has a worked example,
docs/examples/hud.json, which CTest's minimal_game_plays builds and loads.
"""

import json
import os
import struct
import sys
import zlib


def s16(v):
    return struct.pack(">h", v)


def u16(v):
    return struct.pack(">H", v)


def u32(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


def utf(text):
    data = text.encode("utf-8")
    if len(data) > 32767:
        raise ValueError("string longer than 32767 bytes")
    return s16(len(data)) + data


def counted(obj, key, write):
    """The s16 count (or obj["<key>_count"]) and the written items of obj[key]."""
    items = obj.get(key, [])
    return s16(obj.get(key + "_count", len(items))) + b"".join(write(i) for i in items)


def sprite(s):
    return utf(s["name"]) + b"".join(
        s16(s.get(k, 0)) for k in ("x", "y", "width", "height", "pivotX", "pivotY"))


def glyph(g):
    code = ord(g["char"]) if "char" in g else g.get("code", 0)
    if code > 0xFFFF:
        raise ValueError("glyph codes are UTF-16 code units")
    return u16(code) + b"".join(
        s16(g.get(k, 0)) for k in ("x", "y", "width", "height", "baseline"))


def part(p):
    return utf(p["sprite"]) + s16(p.get("x", 0)) + s16(p.get("y", 0))


def composite(c):
    return utf(c["name"]) + counted(c, "parts", part)


def sheet_fields(c):
    return utf(c.get("image", "")) + counted(c, "sprites", sprite)


def font_fields(c):
    return (utf(c.get("image", "")) + s16(c.get("leading", 0)) + s16(c.get("tracking", 0))
            + counted(c, "glyphs", glyph))


def text_records(c):
    if "records" in c:
        return c["records"]
    records = [{"id": "LDAT", "strings": c.get("languages", [])},
               {"id": "LIDS", "strings": c.get("ids", [])}]
    for language in c.get("languages", []):
        records.append({"id": "TXGP", "strings": c.get("texts", {}).get(language, [])})
    return records


def text_record_payload(r):
    if r["id"] == "TXGP":  # one string per id, no count of its own
        return b"".join(utf(t) for t in r.get("strings", []))
    return counted(r, "strings", utf)


def record(c, fields):
    """A chunk or sub-chunk record: id, u32 size, payload."""
    ident = c["id"].encode("ascii")
    if len(ident) != 4:
        raise ValueError("chunk ids have four characters: %r" % c["id"])
    payload = bytes.fromhex(c["hex"]) if "hex" in c else fields(c)
    return ident + u32(c.get("size", len(payload))) + payload


def versioned(write):
    return lambda c: s16(c.get("version", 1)) + write(c)


CHUNK_FIELDS = {
    "SPRT": versioned(sheet_fields),
    "COMP": versioned(lambda c: counted(c, "composites", composite)),
    "FONT": versioned(font_fields),
    "TEXT": versioned(lambda c: b"".join(record(r, text_record_payload)
                                         for r in text_records(c))),
}


def chunk(c):
    return record(c, CHUNK_FIELDS.get(c["id"], lambda c: b""))


def legacy_text(f):
    languages = f.get("languages", [])
    ids = f.get("ids", [])
    block = struct.pack(">b", len(languages)) + b"".join(utf(n) for n in languages)
    texts = [b"".join(utf(t) for t in f.get("texts", {}).get(n, [])) for n in languages]
    # Each offset counts from the end of its own entry.
    offsets = []
    for k in range(len(languages)):
        offsets.append(4 * (len(languages) - k - 1) + sum(len(t) for t in texts[:k]))
    return (b"\0" + u32(len(block)) + block + s16(len(ids)) + b"".join(utf(i) for i in ids)
            + b"".join(u32(o) for o in offsets) + b"".join(texts))


def volm_bytes(f):
    """The bytes of one FILE description."""
    if "hex" in f:
        return bytes.fromhex(f["hex"])
    legacy = f.get("legacy")
    if legacy == "sprites":
        return sheet_fields(f)
    if legacy == "font":
        return font_fields(f)
    if legacy == "text":
        return legacy_text(f)
    if legacy is not None:
        raise ValueError("unknown legacy form %r" % legacy)
    body = b"".join(chunk(c) for c in f.get("chunks", []))
    length = f.get("length", len(body) + f.get("length_delta", 0))
    return b"VOLM" + u32(length) + body


def rgba(hex_color):
    return bytes.fromhex(hex_color.rjust(8, "0"))


def png_bytes(image):
    """An 8-bit RGBA PNG of one IMAGE description."""
    w, h = image["width"], image["height"]
    fill = rgba(image.get("fill", "00000000"))
    rows = [bytearray(fill * w) for _ in range(h)]
    if image.get("pattern") == "xy":
        for y in range(h):
            for x in range(w):
                rows[y][4 * x:4 * x + 4] = bytes((x & 255, y & 255, (7 * x + 13 * y) & 255, 255))
    for r in image.get("rects", []):
        color = rgba(r["color"])
        for y in range(max(r["y"], 0), min(r["y"] + r["h"], h)):
            for x in range(max(r["x"], 0), min(r["x"] + r["w"], w)):
                rows[y][4 * x:4 * x + 4] = color
    raw = b"".join(b"\0" + bytes(row) for row in rows)

    def png_chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n"
            + png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


def write(folder, name, data):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def main(argv):
    if len(argv) < 3 or argv[1] in ("-h", "--help"):
        print(__doc__)
        return 0 if len(argv) > 1 and argv[1] in ("-h", "--help") else 2
    with open(argv[1], encoding="utf-8") as f:
        description = json.load(f)
    folder, only = argv[2], set(argv[3:])
    for name, image in description.get("images", {}).items():
        if not only or name in only:
            write(folder, name, png_bytes(image))
    for name, f in description.get("files", {}).items():
        if not only or name in only:
            write(folder, name, volm_bytes(f))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
