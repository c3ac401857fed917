#!/usr/bin/env python3
"""Makes the sample game's data folder.

    make_data.py MAKE_VOLM OUTPUT_DIR

copies the scripts and writes the resource files with the fixture maker
MAKE_VOLM: a sprite sheet, a bitmap font drawn from the 5 x 7 glyphs below and
the text group set TEXTS_BASIC in English and Finnish.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# 5 x 7 glyphs, one string per row, '#' lit.
GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "J": ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": [".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."],
    ".": [".....", ".....", ".....", ".....", ".....", ".##..", ".##.."],
    ",": [".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."],
    "!": ["..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."],
    "?": [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."],
    ":": [".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."],
    "-": [".....", ".....", ".....", ".###.", ".....", ".....", "....."],
    "+": [".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."],
    "'": ["..#..", "..#..", ".#...", ".....", ".....", ".....", "....."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}

SCALE = 2        # pixels per glyph dot
CELL_W = 5 * SCALE
CELL_H = 7 * SCALE
COLUMNS = 16

TEXTS = {
    "ids": ["title", "hint", "keys", "quit"],
    "en_EN": ["TREBUCHET", "A SMALL GAME ON THE ENGINE", "LAST KEY:", "ESC QUITS"],
    "fi_FI": ["TREBUCHET", "PIENI PELI MOOTTORILLA", "VIIMEINEN NAPPI:", "ESC LOPETTAA"],
}


def font_image_and_glyphs():
    chars = list(GLYPHS)
    rows = (len(chars) + COLUMNS - 1) // COLUMNS
    rects, glyphs = [], []
    for i, ch in enumerate(chars):
        gx, gy = (i % COLUMNS) * (CELL_W + 2), (i // COLUMNS) * (CELL_H + 2)
        for y, row in enumerate(GLYPHS[ch]):
            for x, dot in enumerate(row):
                if dot == "#":
                    rects.append({"x": gx + x * SCALE, "y": gy + y * SCALE,
                                  "w": SCALE, "h": SCALE, "color": "FFFFFFFF"})
        glyph = {"x": gx, "y": gy, "width": CELL_W, "height": CELL_H, "baseline": CELL_H}
        glyphs.append(dict(glyph, code=ord(ch)))
        if ch.isalpha():  # lower case draws as upper case
            glyphs.append(dict(glyph, code=ord(ch.lower())))
    image = {"width": COLUMNS * (CELL_W + 2), "height": rows * (CELL_H + 2), "rects": rects}
    return image, glyphs


def description():
    font_image, glyphs = font_image_and_glyphs()
    sheet = {"width": 64, "height": 32, "rects": [
        {"x": 0, "y": 0, "w": 32, "h": 32, "color": "7A4A22FF"},
        {"x": 2, "y": 2, "w": 28, "h": 28, "color": "B87333FF"},
        {"x": 40, "y": 8, "w": 16, "h": 16, "color": "505868FF"},
        {"x": 44, "y": 4, "w": 8, "h": 24, "color": "505868FF"},
        {"x": 36, "y": 12, "w": 24, "h": 8, "color": "505868FF"},
    ]}
    return {
        "images": {"images/sheet.png": sheet, "fonts/font.png": font_image},
        "files": {
            "images/sheet.dat": {"chunks": [{"id": "SPRT", "image": "sheet.png", "sprites": [
                {"name": "block", "x": 0, "y": 0, "width": 32, "height": 32,
                 "pivotX": 16, "pivotY": 16},
                {"name": "stone", "x": 36, "y": 4, "width": 24, "height": 24,
                 "pivotX": 12, "pivotY": 12}]}]},
            "fonts/font.dat": {"chunks": [{"id": "FONT", "image": "font.png", "leading": 4,
                                           "tracking": 2, "glyphs": glyphs}]},
            "texts/TEXTS_BASIC.dat": {"chunks": [{"id": "TEXT", "languages": ["en_EN", "fi_FI"],
                                                  "ids": TEXTS["ids"],
                                                  "texts": {k: TEXTS[k] for k in ("en_EN", "fi_FI")}}]},
        },
    }


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    make_volm, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
        json.dump(description(), f)
        name = f.name
    try:
        subprocess.run([sys.executable, make_volm, name, out], check=True)
    finally:
        os.unlink(name)
    shutil.copy(os.path.join(HERE, "config.lua"), out)
    shutil.copytree(os.path.join(HERE, "scripts"), os.path.join(out, "scripts"), dirs_exist_ok=True)


if __name__ == "__main__":
    main()
