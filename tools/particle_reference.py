#!/usr/bin/env python3
"""Reference model of the particle spawner, used by the tests.

One request per argument, one output line per spawned particle:
  spawn SEED COUNT X Y WIDTH HEIGHT ANGLE MINVEL MAXVEL MINANG MAXANG
        MINSB MAXSB MINSE MAXSE SPRITES ANIMATED
seeds the 15-bit generator with SEED and spawns COUNT particles (a fraction
counts as one more) of an effect with SPRITES sprites (ANIMATED 0 or 1); each
line holds x y velocityX velocityY angle angularVelocity scaleBegin scaleEnd
spriteIndex, the numbers as 32-bit floats in decimal.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from crt_rand import CrtRand, f32  # noqa: E402


def spawn(args):
    seed = int(args[0])
    count, x, y, width, height, angle = (f32(float(a)) for a in args[1:7])
    lo_v, hi_v, lo_a, hi_a, lo_sb, hi_sb, lo_se, hi_se = (f32(float(a)) for a in args[7:15])
    sprites = int(args[15])
    animated = args[16] == "1"
    gen = CrtRand(seed)

    def u():
        return f32(gen.rand() / 32768.0)

    def in_range(a, b):
        return f32(a + f32(f32(b - a) * u()))

    sn, cs = f32(math.sin(angle)), f32(math.cos(angle))
    lines = []
    i = 0
    while i < count:
        a = f32(f32(u() - 0.5) * width)
        b = f32(f32(u() - 0.5) * height)
        px = f32(f32(f32(cs * a) + x) - f32(sn * b))
        py = f32(f32(f32(a * sn) + y) + f32(cs * b))
        vx = in_range(lo_v, hi_v)
        vy = in_range(lo_v, hi_v)
        turn = f32(f32(u() * f32(3.1415927)) * 2.0)
        w = in_range(lo_a, hi_a)
        sb = in_range(lo_sb, hi_sb)
        se = in_range(lo_se, hi_se)
        index = 0 if animated else min(int(f32(sprites * u())), sprites - 1)
        values = [px, py, vx, vy, turn, w, sb, se]
        lines.append(" ".join(repr(v) for v in values) + " %d" % index)
        i += 1
    return lines


def main(args):
    for request in args:
        words = request.split()
        if words[0] == "spawn":
            print("\n".join(spawn(words[1:])))
        else:
            raise SystemExit("unknown request: " + request)


if __name__ == "__main__":
    main(sys.argv[1:])
