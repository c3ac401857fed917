"""The sample game's pictures: sprite sheets painted with ImageMagick.

Each sprite is a painter: a function of the sprite's top-left corner in its
sheet that returns drawing primitives (ImageMagick's -draw language). Sheets
are packed in rows (single sprites with a transparent gutter) and written as 8-bit RGBA PNG files with premultiplied
alpha; their sprite records go to make_volm.py's description.
"""
import random
import subprocess

PX = 20            # pixels per world unit
SKIN = 3           # pixels a block's picture reaches past its body on each axis

# The engine draws pictures with alpha as premultiplied (the source added
# whole, the destination kept by one minus the source's alpha), so each
# picture is saved with its colours multiplied by its alpha: the last
# ImageMagick operators before the file name.
PREMULTIPLIED = ["-alpha", "associate", "-depth", "8"]


def rect(x0, y0, x1, y1, fill, stroke=None, width=1):
    s = "stroke '%s' stroke-width %g" % (stroke, width) if stroke else "stroke none"
    return "%s fill '%s' rectangle %g,%g %g,%g" % (s, fill, x0, y0, x1, y1)


def circle(cx, cy, r, fill, stroke=None, width=1):
    s = "stroke '%s' stroke-width %g" % (stroke, width) if stroke else "stroke none"
    return "%s fill '%s' circle %g,%g %g,%g" % (s, fill, cx, cy, cx + r, cy)


def ellipse(cx, cy, rx, ry, fill):
    return "stroke none fill '%s' ellipse %g,%g %g,%g 0,360" % (fill, cx, cy, rx, ry)


def line(x0, y0, x1, y1, color, width=1):
    return "stroke '%s' stroke-width %g fill none line %g,%g %g,%g" % (color, width, x0, y0, x1, y1)


def polygon(points, fill):
    return "stroke none fill '%s' polygon %s" % (fill, " ".join("%g,%g" % p for p in points))


class Sprite:
    def __init__(self, name, width, height, paint, pivot=None):
        self.name, self.width, self.height, self.paint = name, width, height, paint
        self.pivot = pivot if pivot is not None else (width // 2, height // 2)
        self.x = self.y = 0


# Materials: base colour, dark edge, light edge.
WOOD = ("#B5793C", "#6E4520", "#D9A066")
ROCK = ("#8C8F96", "#4F535B", "#B9BCC2")
LIGHT = ("#9FD8F0", "#4A9CC0", "#E8FAFF")


def block_painter(w, h, colors, seed, cracked=False):
    base, dark, bright = colors

    def paint(ox, oy):
        rnd = random.Random(seed)
        ops = [rect(ox, oy, ox + w - 1, oy + h - 1, base, dark, 2),
               line(ox + 2, oy + 2, ox + w - 3, oy + 2, bright, 1)]
        if colors is WOOD:
            for _ in range(max(2, (w * h) // 300)):
                y = oy + rnd.randint(3, max(3, h - 4))
                ops.append(line(ox + 3, y, ox + w - 4, y + rnd.choice((-1, 0, 1)), dark, 1))
        elif colors is ROCK:
            for _ in range(max(3, (w * h) // 120)):
                ops.append(circle(ox + rnd.randint(4, max(4, w - 5)), oy + rnd.randint(4, max(4, h - 5)),
                                  rnd.choice((1, 1.5, 2)), dark))
        else:
            ops.append(line(ox + 3, oy + h - 4, ox + min(w, h) - 3, oy + 3, bright, 2))
        if cracked:
            x, y = ox + w // 2, oy + 1
            while y < oy + h - 2:
                nx = min(max(ox + 2, x + rnd.randint(-4, 4)), ox + w - 3)
                ny = min(y + rnd.randint(3, 7), oy + h - 2)
                ops.append(line(x, y, nx, ny, "#201008", 2))
                x, y = nx, ny
        return ops
    return paint


def ball_painter(d, colors, seed, cracked=False):
    base, dark, bright = colors

    def paint(ox, oy):
        rnd = random.Random(seed)
        r = d / 2.0 - 1
        cx, cy = ox + d / 2.0 - 0.5, oy + d / 2.0 - 0.5
        ops = [circle(cx, cy, r, base, dark, 2), circle(cx - r / 3, cy - r / 3, r / 4, bright)]
        for _ in range(3):
            ops.append(circle(cx + rnd.uniform(-r / 2, r / 2), cy + rnd.uniform(-r / 2, r / 2), 1.5, dark))
        if cracked:
            ops.append(line(cx - r / 2, cy - r / 2, cx + r / 3, cy + r / 2, "#201008", 2))
        return ops
    return paint


def lantern_painter(w, h, cracked=False):
    def paint(ox, oy):
        ops = [rect(ox, oy, ox + w - 1, oy + h - 1, "#FFE27A", "#C08A10", 2),
               circle(ox + w / 2.0, oy + h / 2.0, min(w, h) / 4.0, "#FFFFFF")]
        if cracked:
            ops.append(line(ox + 2, oy + 3, ox + w - 3, oy + h - 4, "#7A4A00", 2))
        return ops
    return paint


def block_sprites(blocks):
    """Sprites for blockTable.blocks: (name, shape, w, h or radius, material) tuples."""
    sprites = []
    colors = {"wood": WOOD, "rock": ROCK, "light": LIGHT}
    for i, (name, shape, a, b, material) in enumerate(blocks):
        for cracked in (False, True):
            sprite = name + ("_cracked" if cracked else "")
            if shape == "circle":
                d = int(round(2 * a * PX)) + SKIN
                sprites.append(Sprite(sprite, d, d, ball_painter(d, colors[material], i, cracked)))
            else:
                w, h = int(round(a * PX)) + SKIN, int(round(b * PX)) + SKIN
                paint = (lantern_painter(w, h, cracked) if name == "lantern"
                         else block_painter(w, h, colors[material], i, cracked))
                sprites.append(Sprite(sprite, w, h, paint))
    return sprites


def dot(d, color):
    return lambda ox, oy: [circle(ox + d / 2.0 - 0.5, oy + d / 2.0 - 0.5, d / 2.0 - 0.5, color)]


def launcher(ox, oy):
    # A wooden fork on a post; its pivot is the top of the post.
    return [rect(ox + 26, oy + 30, ox + 33, oy + 99, "#7A4A22", "#4A2A10", 1),
            polygon([(ox + 4, oy + 2), (ox + 11, oy + 2), (ox + 31, oy + 36), (ox + 26, oy + 40)], "#8B5A2B"),
            polygon([(ox + 55, oy + 2), (ox + 48, oy + 2), (ox + 28, oy + 36), (ox + 33, oy + 40)], "#8B5A2B"),
            rect(ox + 20, oy + 92, ox + 39, oy + 99, "#5A3A1A")]


def puff(ox, oy):
    return [circle(ox + 5, oy + 7, 4, "#FFFFFFC0"), circle(ox + 9, oy + 5, 4, "#FFFFFFC0"),
            circle(ox + 7, oy + 9, 3, "#FFFFFFA0")]


def star(filled):
    def paint(ox, oy):
        import math
        pts = []
        for k in range(10):
            r = 15 if k % 2 == 0 else 6.5
            a = -math.pi / 2 + k * math.pi / 5
            pts.append((ox + 16 + r * math.cos(a), oy + 17 + r * math.sin(a)))
        color = "#FFD23A" if filled else "#00000060"
        return [polygon(pts, color)]
    return paint


def particle_sprites():
    sprites = []
    for i, (w, h) in enumerate(((10, 4), (7, 3), (12, 3))):
        sprites.append(Sprite("splinter%d" % (i + 1), w, h,
                              lambda ox, oy, w=w, h=h: [rect(ox, oy, ox + w - 1, oy + h - 1, WOOD[1])]))
    for i, d in enumerate((6, 5, 4)):
        sprites.append(Sprite("chip%d" % (i + 1), d, d, dot(d, ROCK[1])))
    for i, d in enumerate((6, 4, 3)):
        sprites.append(Sprite("shard%d" % (i + 1), d, d + 2,
                              lambda ox, oy, d=d: [polygon([(ox, oy + d + 1), (ox + d / 2.0, oy), (ox + d - 1, oy + d + 1)],
                                                           LIGHT[2])]))
    for i, d in enumerate((10, 14, 18, 22)):
        alpha = ("C0", "90", "60", "30")[i]
        sprites.append(Sprite("dust%d" % (i + 1), d, d, dot(d, "#E8E0D0" + alpha)))
    return sprites


def theme_sprites(theme):
    far, near, cloud, grass, soil = theme

    def hills(width, height, color, seed, bumps):
        def paint(ox, oy):
            rnd = random.Random(seed)
            pts = [(ox, oy + height - 1)]
            for k in range(bumps + 1):
                x = ox + k * (width - 1) / float(bumps)
                pts.append((x, oy + rnd.randint(height // 4, height // 2) if k % 2 else oy + height * 2 // 3))
            pts.append((ox + width - 1, oy + height - 1))
            return [polygon(pts, color)]
        return paint

    def clouds(ox, oy):
        return [ellipse(ox + 50, oy + 40, 40, 16, cloud), ellipse(ox + 80, oy + 30, 30, 18, cloud),
                ellipse(ox + 180, oy + 55, 36, 12, cloud), ellipse(ox + 205, oy + 48, 22, 12, cloud)]

    # Thinner clouds higher up, for the sky that tall windows and a zoomed-out
    # view show above the level.
    def high_clouds(ox, oy):
        return [ellipse(ox + 130, oy + 36, 34, 10, cloud), ellipse(ox + 152, oy + 30, 22, 10, cloud),
                ellipse(ox + 36, oy + 60, 26, 8, cloud)]

    # As wide as the sheet, so that no neighbour bleeds into its tiled edges.
    # The soil goes on for two rows below the sprite (the sheet's free rows
    # under its lowest shelf): the strip's last drawn row, filtered with the
    # row below it, stays soil instead of letting the sky through. Its top
    # row is the ground line (pivot (0, 0)), so blocks on the ground stand
    # on the grass, not in it.
    def ground(ox, oy):
        return [rect(ox, oy, ox + 511, oy + 49, soil), rect(ox, oy, ox + 511, oy + 9, grass),
                line(ox, oy + 10, ox + 511, oy + 10, "#00000040", 2)]

    return [Sprite("far", 512, 160, hills(512, 160, far, 1, 6), (0, 160)),
            Sprite("near", 512, 100, hills(512, 100, near, 2, 10), (0, 100)),
            Sprite("clouds", 256, 80, clouds, (0, 420)),
            Sprite("clouds_high", 256, 80, high_clouds, (0, 820)),
            Sprite("ground", 512, 48, ground, (0, 0))]


# Transparent pixels around each sprite of a sheet of single sprites, between
# sprites and at the sheet's edges: linear filtering reads a texel beyond a
# sprite's edge, and with repeating textures a texel of the opposite edge.
GUTTER = 2


def pack(sprites, width, gutter, edge):
    """Shelf packing, tallest first, gutter pixels between sprites and edge
    pixels at the sheet's sides; returns the sheet height (a power of two)."""
    x = y = edge
    shelf = 0
    for s in sorted(sprites, key=lambda s: (-s.height, s.name)):
        if s.width + 2 * edge > width:
            raise ValueError("sprite %s is %d pixels wide, the sheet %d" % (s.name, s.width, width))
        if x + s.width + edge > width:
            x, y, shelf = edge, y + shelf + gutter, 0
        s.x, s.y = x, y
        x += s.width + gutter
        shelf = max(shelf, s.height)
    height = 1
    while height < y + shelf + edge:
        height *= 2
    return height


def write_sheet(path, sprites, width, tiled=False):
    """A sheet of single sprites, each painted within its own rectangle and
    set in its gutter; tiled: the themes' strips, as wide as the sheet, one
    pixel apart, none at the edges, painted as they reach (the ground's
    soil past its last row)."""
    height = pack(sprites, width, 1, 0) if tiled else pack(sprites, width, GUTTER, GUTTER)
    args = ["convert", "-size", "%dx%d" % (width, height), "xc:none"]
    if tiled:
        ops = []
        for s in sprites:
            ops.extend(s.paint(s.x, s.y))
        args += ["-draw", "\n".join(ops)]
    else:
        # A stroke on a sprite's outline reaches half its width past it.
        for s in sprites:
            args += ["(", "-size", "%dx%d" % (s.width, s.height), "xc:none",
                     "-draw", "\n".join(s.paint(0, 0)), ")",
                     "-geometry", "+%d+%d" % (s.x, s.y), "-compose", "over", "-composite"]
    subprocess.run(args + PREMULTIPLIED + ["PNG32:" + path], check=True)
    return [{"name": s.name, "x": s.x, "y": s.y, "width": s.width, "height": s.height,
             "pivotX": s.pivot[0], "pivotY": s.pivot[1]} for s in sprites]
