#!/usr/bin/env python3
"""Reference model of the triangle depth sort of an indexed triangle list,
written from the sort rules (plain Python, double precision).

Each argument is one JSON request:
  {"mode": 1..4,
   "positions": [[x, y, z, w], ...]    one per vertex, as the vertex reads,
   "indices": [i, ...],
   "reference": [x, y, z, w]           camera position (modes 1 and 2),
   "matrix": [16 floats]               world matrix by rows (modes 1 and 2),
   "bones": [[16 floats], ...]         bone matrices in memory order,
   "weights": [[w0, w1, w2, w3], ...] or null (no bone weights),
   "boneIndices": [[b0, b1, b2, b3], ...] or null}
Prints, per request, the triangle numbers in their expected order, split into
groups by "|": within a group the distances are equal (up to float rounding),
so any order of its members is right.
"""

import json
import math
import sys

FLT_MAX = 3.4028234663852886e38
INF = float("inf")


def position(req, v):
    p = req["positions"]
    return list(p[v]) if 0 <= v < len(p) else [0.0, 0.0, 0.0, 0.0]


def element(rows, v):
    if rows is None or not 0 <= v < len(rows):
        return [0.0, 0.0, 0.0, 0.0]
    return list(rows[v])


def through_bone(bones, index, p):
    # Truncated bone number; one that names no matrix leaves p alone.
    if math.isnan(index) or not -1.0 < index < len(bones):
        return p[:3]
    m = bones[math.trunc(index)]
    return [m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[12],
            m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[13],
            m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[14]]


def box_centre(req):
    lo = [FLT_MAX] * 3
    hi = [-FLT_MAX] * 3
    for p in req["positions"]:
        for a in range(3):
            if not math.isnan(p[a]):
                lo[a] = min(lo[a], p[a])
                hi[a] = max(hi[a], p[a])
    return [(lo[a] + hi[a]) / 2 for a in range(3)] + [1.0]


def distances(req):
    mode = req["mode"]
    indices = req["indices"]
    if mode in (1, 2):
        ref = req["reference"]
        m = req["matrix"]
        bones = req.get("bones") or []
        weights = req.get("weights")
    else:
        ref = box_centre(req)
        m = [1.0 if i % 5 == 0 else 0.0 for i in range(16)]
        bones = []
        weights = None
    skinned = weights is not None and len(bones) > 0
    out = []
    for k in range(len(indices) // 3):
        corners = indices[3 * k:3 * k + 3]
        if skinned:
            mean = [0.0, 0.0, 0.0]
            for v in corners:
                p = position(req, v)
                w = element(weights, v)[0]
                b = element(req.get("boneIndices"), v)
                q0 = through_bone(bones, b[0], p)
                q1 = through_bone(bones, b[1], p)
                for a in range(3):
                    mean[a] += (q0[a] * w + q1[a] * (1 - w)) / 3
            d = sum((mean[a] - ref[a]) ** 2 for a in range(3))
        else:
            c = [sum(position(req, v)[a] for v in corners) / 3 for a in range(3)] + [1.0]
            t = [sum(m[4 * r + j] * c[j] for j in range(4)) for r in range(4)]
            target = [ref[0], ref[1], ref[2], 1.0]
            d = sum((t[a] - target[a]) ** 2 for a in range(4))
        out.append(INF if math.isnan(d) else d)
    return out


def close(a, b):
    if a == b:
        return True
    if math.isinf(a) or math.isinf(b):
        return False
    return abs(a - b) <= 1e-4 * max(1.0, abs(a), abs(b))


def order(req):
    d = distances(req)
    farthest_first = req["mode"] in (1, 4)
    ranked = sorted(range(len(d)), key=lambda k: d[k], reverse=farthest_first)
    groups = []
    for k in ranked:
        if groups and close(d[groups[-1][-1]], d[k]):
            groups[-1].append(k)
        else:
            groups.append([k])
    return "|".join(" ".join(str(k) for k in g) for g in groups)


def main():
    for arg in sys.argv[1:]:
        print(order(json.loads(arg)))


if __name__ == "__main__":
    main()
