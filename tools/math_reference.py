#!/usr/bin/env python3
"""Reference values for the engine's vector math and random samplers, computed
in double precision for the tests.

Each argument is one request; one output line of numbers answers each.
Matrices are given and returned by rows.
  rotate AX AY AZ ANGLE        3x3 rotation (Rodrigues' formula)
  mul3 A(9) B(9)               3x3 product A B
  mul4 A(16) B(16)             4x4 product A B
  transform M(16) V(4)         M V
  perspective FOV NEAR FAR ASPECT
  NAME ARGS... | DRAWS...      sampler NAME with the raw draws given in order
  NAME ARGS... | seed=S        sampler NAME drawing from the generator seeded S
A sampler's answer is: the number of draws it took, the next raw draw that
would follow (-1 when the given list is used up), then the point.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from crt_rand import CrtRand  # noqa: E402

TWO_PI = 6.2831855  # the engine's single-precision 2 pi


class Draws:
    """Draws u = rand / 32768 from a list or from the generator."""

    def __init__(self, draws):
        self.taken = 0
        if len(draws) == 1 and draws[0].startswith("seed="):
            self.gen = CrtRand(int(draws[0][5:], 0))
            self.values = None
        else:
            self.gen = None
            self.values = [int(v) for v in draws]

    def __call__(self):
        raw = self.gen.rand() if self.gen else self.values[self.taken]
        self.taken += 1
        return raw / 32768.0

    def next(self):
        if self.gen:
            return self.gen.rand()
        return self.values[self.taken] if self.taken < len(self.values) else -1


def add(a, b):
    return [x + y for x, y in zip(a, b)]


def sub(a, b):
    return [x - y for x, y in zip(a, b)]


def scale(a, s):
    return [x * s for x in a]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def norm(a):
    return math.sqrt(sum(x * x for x in a))


def unit(a):
    n = norm(a)
    return [x / n for x in a] if n > 0 else [0.0] * len(a)


def basis_uv(d, hint):
    """The first two columns of the orthonormal basis around direction d."""
    for c in (hint, [1, 0, 0], [0, 0, 1], [0, 1, 0]):
        e = cross(c, d)
        if sum(x * x for x in e) >= 1e-10:
            break
    u = unit(e)
    return u, cross(d, u)


def annulus(a, b, u):
    r = b + (a - b) * u() ** 2
    theta = u() * TWO_PI
    return [r * math.cos(theta), r * math.sin(theta)]


def triangle_st(u):
    s, t = u(), u()
    if s + t >= 1:
        s, t = 1 - s, 1 - t
    return s, t


def sample(name, a, u):
    if name == "range":
        return [a[0] + (a[1] - a[0]) * u()]
    if name == "annulus2d":
        return annulus(a[0], a[1], u)
    if name == "circle2d":
        return add(a[0:2], annulus(a[2], a[3], u))
    if name in ("line2d", "line"):
        n = 2 if name == "line2d" else 3
        p1, p0 = a[0:n], a[n:2 * n]
        return add(p0, scale(sub(p1, p0), u()))
    if name in ("box2d", "box"):
        n = 2 if name == "box2d" else 3
        hi, lo = a[0:n], a[n:2 * n]
        draws = [u() for _ in range(n)][::-1]  # the first draw goes to the last axis
        return [lo[i] + (hi[i] - lo[i]) * draws[i] for i in range(n)]
    if name == "sphere":
        z0 = (u() - 0.5) * 2
        s = math.sqrt(1 - z0 * z0)
        theta = u() * TWO_PI
        r = a[1] + (a[0] - a[1]) * u() ** 3
        return [r * s * math.cos(theta), r * s * math.sin(theta), r * z0]
    if name == "disk":
        normal, centre = a[0:3], a[3:6]
        bu, bv = basis_uv(unit(normal), [0, 1, 0])
        o = annulus(a[6], a[7], u)
        return add(add(centre, scale(bu, o[0])), scale(bv, o[1]))
    if name == "cylinder":
        p1, p0 = a[0:3], a[3:6]
        d = sub(p1, p0)
        bu, bv = basis_uv(unit(d), [0, 1, 0])
        o = annulus(a[6], a[7], u)
        t = u()
        return add(add(add(p0, scale(d, t)), scale(bu, o[0])), scale(bv, o[1]))
    if name in ("rect2d", "rect"):
        n = 2 if name == "rect2d" else 3
        e1, e2, origin = a[0:n], a[n:2 * n], a[2 * n:3 * n]
        u1 = u()
        u2 = u()
        return add(add(origin, scale(e1, u2)), scale(e2, u1))
    if name == "tri2d":
        ea, origin, eb = a[0:2], a[2:4], a[4:6]
        s, t = triangle_st(u)
        return add(add(origin, scale(ea, t)), scale(eb, s))
    if name == "tri":
        ea, eb, origin = a[0:3], a[3:6], a[6:9]
        s, t = triangle_st(u)
        return add(add(origin, scale(ea, s)), scale(eb, t))
    raise ValueError("unknown sampler " + name)


def matmul(a, b, n):
    return [sum(a[n * i + k] * b[n * k + j] for k in range(n)) for i in range(n) for j in range(n)]


def rotation(axis, angle):
    x, y, z = unit(axis)
    c, s = math.cos(angle), math.sin(angle)
    k = 1 - c
    return [c + x * x * k, x * y * k - z * s, x * z * k + y * s,
            y * x * k + z * s, c + y * y * k, y * z * k - x * s,
            z * x * k - y * s, z * y * k + x * s, c + z * z * k]


def perspective(fov, near, far, aspect):
    sx = abs(1 / math.tan(fov / 2))
    m = [0.0] * 16
    m[0] = sx
    m[5] = sx * aspect
    m[10] = far / (far - near)
    m[11] = -near * far / (far - near)
    m[14] = 1.0
    return m


def answer(request):
    if "|" in request:
        head, draws = request.split("|")
        words = head.split()
        u = Draws(draws.split())
        point = sample(words[0], [float(v) for v in words[1:]], u)
        return [u.taken, u.next()] + point
    words = request.split()
    v = [float(x) for x in words[1:]]
    if words[0] == "rotate":
        return rotation(v[0:3], v[3])
    if words[0] == "mul3":
        return matmul(v[0:9], v[9:18], 3)
    if words[0] == "mul4":
        return matmul(v[0:16], v[16:32], 4)
    if words[0] == "transform":
        return [sum(v[4 * i + k] * v[16 + k] for k in range(4)) for i in range(4)]
    if words[0] == "perspective":
        return perspective(*v)
    raise ValueError("unknown request " + request)


def main(args):
    for request in args:
        print(" ".join(repr(x) for x in answer(request)))


if __name__ == "__main__":
    main(sys.argv[1:])
