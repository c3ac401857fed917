#!/usr/bin/env python3
"""Makes the sprite scene's data folder.

    make_data.py MAKE_VOLM OUTPUT_DIR

copies the scripts and writes the one sprite sheet with the fixture maker
MAKE_VOLM: four 16 x 16 sprites "s0" to "s3" side by side on a 64 x 64 image,
each with a translucent border, the pivot at the top-left corner.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def description():
    rects, sprites = [], []
    for i in range(4):
        x = 16 * i
        rects.append({"x": x, "y": 0, "w": 16, "h": 16, "color": "FFFFFF80"})
        rects.append({"x": x + 1, "y": 1, "w": 14, "h": 14,
                      "color": "%02X%02X%02XFF" % (40 + 60 * i, 96, 200)})
        sprites.append({"name": "s%d" % i, "x": x, "y": 0, "width": 16, "height": 16})
    return {
        "images": {"images/sheet.png": {"width": 64, "height": 64, "rects": rects}},
        "files": {"images/sheet.dat": {"chunks": [{"id": "SPRT", "image": "sheet.png",
                                                   "sprites": sprites}]}},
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
    shutil.copytree(os.path.join(HERE, "scripts"), os.path.join(out, "scripts"), dirs_exist_ok=True)


if __name__ == "__main__":
    main()
