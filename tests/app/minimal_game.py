#!/usr/bin/env python3
"""Plays the scripting reference's minimal game (docs/minimal/) unattended.

    minimal_game.py --exe TREBUCHET --game DOCS_MINIMAL --luac TREBUCHET_LUAC
                    --examples DOCS_EXAMPLES --volm MAKE_VOLM
                    [--reference SCRIPTING_MD] [--work DIR]

With --reference, every file of the game and of the examples must be quoted
whole in that page, as a block after the line "File `docs/minimal/NAME`:"
(or "docs/examples/NAME"), and nothing else.

Each run places the program and a copy of the game in a folder of its own
and runs `trebuchet minimal/config.lua` headless until the game quits by
itself once its boxes rest. A run passes when it ends with exit code 0,
without an error box or a failed load, the ball hit something, and every
box rests on the ground, not "frozen" (the level limits are set): its centre
1.2 units above it (half of the box's 2, and the 0.1 skin of each polygon),
less up to the contact tolerance.

The second run has every script and the configuration precompiled by
trebuchet-luac; it must play alike. Its loadlist.lua also loads two levels,
one as source and one precompiled: level files are read as source only, so
the second is refused ("Unable to load level.").

The third run builds the resource example (examples/hud.json) into the
game's data folder with make_volm.py, loads it with examples/hud.lua and
draws it every frame; the sprite's, the font's and the text's measures must
be those the description gives.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

TIMEOUT = 120  # seconds; a few seconds of play, sanitizer builds on a loaded machine included
FAILURES = ("[message box]", "Unable to load lua file", "EXCEPTION", "ERROR: AddressSanitizer",
            "ERROR: LeakSanitizer", "runtime error:", "LeakSanitizer has encountered a fatal error",
            "threads still running at exit")

LEVEL_CHECK = """\
loadLevel("levels/text")
print("minimal: text level " .. _G.tostring(loadedObjects and loadedObjects.marker) .. "\\n")
loadedObjects = nil
loadLevel("levels/chunk")
print("minimal: precompiled level " .. _G.tostring(loadedObjects and loadedObjects.marker) .. "\\n")
"""

HUD_CHECK = """\
local start, play = createStartUpAssets, update
function createStartUpAssets()
  start()
  loadHud()
  local res = _G.res
  local w, h = res.getSpriteBounds("HUD", "COIN")
  local px, py = res.getSpritePivot("HUD", "COIN")
  print(_G.string.format("minimal: hud %d %d %d %d %q %d %d %d\\n", w, h, px, py,
    res.getString("HUD_TEXTS", "TALLY"), res.getStringWidth("I I I."),
    res.getFontMaxAscending(), res.getFontMaxDescending()))
end
function update(dt) play(dt); drawHud() end
"""
# COIN is 16 x 16 with its pivot at 8, 8; "I I I." is 3 x 2 + 2 x 3 + 2
# wide (tracking not counted); the tallest glyph rises 8 above the baseline
# and "," reaches 2 below it.
HUD_EXPECTED = 'minimal: hud 16 16 8 8 "I I I." 14 8 2'


def place(src, dst):
    try:
        os.link(src, dst)
    except OSError:
        shutil.copy2(src, dst)


def compile_chunk(luac, path):
    subprocess.run([luac, "-o", path, path], check=True)
    with open(path, "rb") as f:
        if f.read(4) != b"\x1bLua":
            raise RuntimeError(path + " was not precompiled")


def play(exe, game, root, variant, args):
    os.makedirs(root)
    place(exe, os.path.join(root, "trebuchet"))
    data = os.path.join(root, "minimal")
    shutil.copytree(game, data)
    precompiled = variant == "precompiled"
    if variant == "resources":
        subprocess.run([sys.executable, args.volm, os.path.join(args.examples, "hud.json"), data],
                       check=True)
        scripts = os.path.join(data, "scripts")
        with open(os.path.join(args.examples, "hud.lua")) as f:
            hud = f.read()
        with open(os.path.join(scripts, "loadlist.lua"), "a") as f:
            f.write(hud)
        with open(os.path.join(scripts, "gamelogic.lua"), "a") as f:
            f.write(HUD_CHECK)
    if precompiled:
        scripts = os.path.join(data, "scripts")
        with open(os.path.join(scripts, "loadlist.lua"), "a") as f:
            f.write(LEVEL_CHECK)
        for name in ("blocks.lua", "particles.lua"):
            open(os.path.join(scripts, name), "w").close()
        os.makedirs(os.path.join(data, "levels"))
        for name in ("text", "chunk"):
            with open(os.path.join(data, "levels", name + ".lua"), "w") as f:
                f.write("marker = 1\n")
        compile_chunk(args.luac, os.path.join(data, "levels", "chunk.lua"))
        for name in ("config.lua", "scripts/starLimits.lua", "scripts/loadlist.lua",
                     "scripts/gamelogic.lua", "scripts/blocks.lua", "scripts/particles.lua"):
            compile_chunk(args.luac, os.path.join(data, name))
    env = dict(os.environ)
    env.update({"TREBUCHET_HEADLESS": "1", "TREBUCHET_LOG": "1", "SDL_AUDIODRIVER": "dummy",
                "SDL_VIDEODRIVER": "x11", "XDG_DATA_HOME": os.path.join(root, "home")})
    try:
        p = subprocess.run([os.path.join(root, "trebuchet"), "minimal/config.lua"], cwd=root,
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return ["no end within %d s" % TIMEOUT], ""
    out = p.stdout.decode("utf-8", "replace")
    problems = []
    if p.returncode != 0:
        problems.append("exit code %d" % p.returncode)
    problems += ["log line: " + line for line in out.splitlines()
                 if any(mark in line for mark in FAILURES)]
    rest = re.search(r"^minimal: at rest after \d+ frames, (\d+) hits$", out, re.M)
    if not rest:
        problems.append("the game did not come to rest")
    elif rest.group(1) == "0":
        problems.append("the ball hit nothing")
    boxes = re.findall(r"^minimal: (box\d+) rests at (\S+) (\S+), frozen (\w+)$", out, re.M)
    if len(boxes) != 3:
        problems.append("%d boxes reported, not 3" % len(boxes))
    for name, x, y, frozen in boxes:
        if not -1.25 <= float(y) <= -1.1:
            problems.append("%s rests at y %s, not on the ground" % (name, y))
        if frozen != "false":
            problems.append("%s is frozen" % name)
    if variant == "resources" and HUD_EXPECTED not in out.splitlines():
        problems.append("the resource example measured otherwise than " + HUD_EXPECTED)
    if precompiled:
        for level, seen in (("text", "1"), ("precompiled", "nil")):
            if "minimal: %s level %s\n" % (level, seen) not in out:
                problems.append("the %s level did not give %s" % (level, seen))
        if "Unable to load level." not in out:
            problems.append("the precompiled level was not reported")
    return problems, out


def quoting_problems(game, prefix, reference):
    with open(reference) as f:
        page = f.read()
    quoted = dict(re.findall(r"^File `%s/([^`]+)`:\n\n```\w*\n(.*?)^```$" % re.escape(prefix),
                             page, re.M | re.S))
    files = {}
    for folder, _, names in os.walk(game):
        for name in names:
            path = os.path.join(folder, name)
            with open(path) as f:
                files[os.path.relpath(path, game).replace(os.sep, "/")] = f.read()
    problems = []
    for name in sorted(set(files) | set(quoted)):
        if name not in quoted:
            problems.append("%s is not quoted in %s" % (name, reference))
        elif name not in files:
            problems.append("%s quotes %s, which is not in the game" % (reference, name))
        elif quoted[name] != files[name]:
            problems.append("%s quotes %s otherwise than the file" % (reference, name))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--luac", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--volm", required=True)
    parser.add_argument("--reference")
    parser.add_argument("--work")
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="minimal-game-")
    shutil.rmtree(work, ignore_errors=True)
    failed = False
    if args.reference:
        problems = (quoting_problems(args.game, "docs/minimal", args.reference)
                    + quoting_problems(args.examples, "docs/examples", args.reference))
        print("reference: %s" % ("; ".join(problems) if problems else "passed"))
        failed = bool(problems)
    for name in ("source", "precompiled", "resources"):
        problems, out = play(args.exe, args.game, os.path.join(work, name), name, args)
        print("%s: %s" % (name, "; ".join(problems) if problems else "passed"))
        if problems:
            failed = True
            sys.stdout.write(out[-4000:])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
