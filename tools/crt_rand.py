#!/usr/bin/env python3
"""Reference model of the run-time library's 15-bit random generator that the
engine and the scripts' math.random share, used by the tests.

Each argument is one request; one output line answers each:
  seq SEED N        the first N draws after seeding with SEED (taken mod 2^32;
                    'start' means the state at program start, 1)
  lua SEED OP...    math.randomseed(SEED), then each OP in turn: 'r' for
                    math.random(), 'u:N' for math.random(N), 'lu:M:N' for
                    math.random(M, N), 'c' for one raw draw of the engine;
                    the results, Lua numbers as 32-bit floats
"""

import math
import struct
import sys


def f32(x):
    """x rounded to the nearest 32-bit float."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


class CrtRand:
    def __init__(self, seed=1):
        self.state = seed & 0xFFFFFFFF

    def srand(self, seed):
        self.state = seed & 0xFFFFFFFF

    def rand(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF


RAND_MAX = 32767


def lua_random(gen, *bounds):
    """Lua 5.1's math.random with 32-bit float numbers."""
    r = f32((gen.rand() % RAND_MAX) / RAND_MAX)
    if not bounds:
        return r
    if len(bounds) == 1:
        lo, hi = 1, bounds[0]
    else:
        lo, hi = bounds
    return f32(math.floor(f32(r * (hi - lo + 1))) + lo)


def seed_of(text):
    return 1 if text == "start" else int(text, 0)


def answer(request):
    words = request.split()
    if words[0] == "seq":
        gen = CrtRand(seed_of(words[1]))
        return [gen.rand() for _ in range(int(words[2]))]
    if words[0] == "lua":
        gen = CrtRand(seed_of(words[1]))
        out = []
        for op in words[2:]:
            parts = op.split(":")
            if parts[0] == "r":
                out.append(lua_random(gen))
            elif parts[0] == "u":
                out.append(lua_random(gen, int(parts[1])))
            elif parts[0] == "lu":
                out.append(lua_random(gen, int(parts[1]), int(parts[2])))
            elif parts[0] == "c":
                out.append(gen.rand())
            else:
                raise ValueError("unknown op " + op)
        return out
    raise ValueError("unknown request " + request)


def main(args):
    for request in args:
        print(" ".join(repr(v) for v in answer(request)))


if __name__ == "__main__":
    main(sys.argv[1:])
