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

The fourth run adds the level example (examples/levelmaker.lua, with
examples/blocks.lua and examples/particles.lua in the script folder): the
game saves its scene as levels/minimal.lua, loads it back and plays it from
there, and must play alike. Stock lua5.1 reads the level file: it must hold
every entry of objects.world, the one without a body included, each with
only its name, x, y, angle and definition.

The fifth run is played as a person would, with real input (xdotool) and
without TREBUCHET_HEADLESS, so that the game does not quit by itself: the
mouse moves into the window, the wheel turns three notches (the engine
then reads zoomLevel every frame), a click drops a box at the mouse, and
Escape quits. The zoom must have grown, the new box must have been dropped
where the mouse was at a zoom between 1 and the last, and the game must end
with exit code 0.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "e2e"))
from game_driver import Game, GameEnded  # noqa: E402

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
LEVELS_CHECK = """\
local start = createStartUpAssets
function createStartUpAssets()
  start()                      -- the minimal game's scene
  saveScene("levels/minimal")
  playLevel("levels/minimal")  -- the same scene from the level file
  setVelocity("ball", 15, 0)   -- speeds are not saved
  _G.particles.addParticles("dust", 8, 400, -20, 40, 4, 0)
  local n = 0
  for _ in _G.pairs(objects.world) do n = n + 1 end
  print("minimal: level built, " .. n .. " entries, flag " .. _G.type(objects.world.flag) .. "\\n")
end
"""
LEVELS_EXPECTED = "minimal: level built, 6 entries, flag table"

# Prints the level file's entries as stock Lua reads it: name, then its
# keys sorted.
LEVEL_READER = """\
local level = {}
setfenv(assert(loadfile(arg[1])), level)()
local names = {}
for name in pairs(level.world) do names[#names + 1] = name end
table.sort(names)
for _, name in ipairs(names) do
  local keys = {}
  for key in pairs(level.world[name]) do keys[#keys + 1] = key end
  table.sort(keys)
  print(name .. " " .. level.world[name].definition .. " " .. table.concat(keys, ","))
end
"""
LEVEL_ENTRIES = ["%s %s angle,definition,name,x,y" % entry for entry in
                 (("ball", "ball"), ("box1", "crate"), ("box2", "crate"), ("box3", "crate"),
                  ("flag", "flag"), ("ground", "ground"))]

CLICK = (300, 200)  # window pixels, above the ground row 480
RESULT = re.compile(r"^minimal: (at rest|quit) after \d+ frames, (\d+) hits, zoom (\S+)$", re.M)
BOX = re.compile(r"^minimal: (box\d+) rests at (\S+) (\S+), frozen (\w+)$", re.M)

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


def add_example(scripts, example, check):
    """Appends an example to the game's loadlist.lua and the check that uses
    it to its gamelogic.lua."""
    with open(example) as f:
        text = f.read()
    with open(os.path.join(scripts, "loadlist.lua"), "a") as f:
        f.write(text)
    with open(os.path.join(scripts, "gamelogic.lua"), "a") as f:
        f.write(check)


def play(exe, game, root, variant, args):
    os.makedirs(root)
    place(exe, os.path.join(root, "trebuchet"))
    data = os.path.join(root, "minimal")
    shutil.copytree(game, data)
    precompiled = variant == "precompiled"
    scripts = os.path.join(data, "scripts")
    if variant == "resources":
        subprocess.run([sys.executable, args.volm, os.path.join(args.examples, "hud.json"), data],
                       check=True)
        add_example(scripts, os.path.join(args.examples, "hud.lua"), HUD_CHECK)
    if variant == "levels":
        for name in ("blocks.lua", "particles.lua"):
            shutil.copy(os.path.join(args.examples, name), scripts)
        add_example(scripts, os.path.join(args.examples, "levelmaker.lua"), LEVELS_CHECK)
    if precompiled:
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
    env = game_environment(root)
    env["TREBUCHET_HEADLESS"] = "1"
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
    rest = RESULT.search(out)
    if not rest or rest.group(1) != "at rest":
        problems.append("the game did not come to rest")
    elif rest.group(2) == "0":
        problems.append("the ball hit nothing")
    boxes = BOX.findall(out)
    if len(boxes) != 3:
        problems.append("%d boxes reported, not 3" % len(boxes))
    for name, x, y, frozen in boxes:
        if not -1.25 <= float(y) <= -1.1:
            problems.append("%s rests at y %s, not on the ground" % (name, y))
        if frozen != "false":
            problems.append("%s is frozen" % name)
    if variant == "resources" and HUD_EXPECTED not in out.splitlines():
        problems.append("the resource example measured otherwise than " + HUD_EXPECTED)
    if variant == "levels":
        if LEVELS_EXPECTED not in out.splitlines():
            problems.append("the level example did not report " + LEVELS_EXPECTED)
        problems += level_file_problems(os.path.join(data, "levels", "minimal.lua"), root)
    if precompiled:
        for level, seen in (("text", "1"), ("precompiled", "nil")):
            if "minimal: %s level %s\n" % (level, seen) not in out:
                problems.append("the %s level did not give %s" % (level, seen))
        if "Unable to load level." not in out:
            problems.append("the precompiled level was not reported")
    return problems, out


def game_environment(root):
    env = dict(os.environ)
    env.update({"TREBUCHET_LOG": "1", "SDL_AUDIODRIVER": "dummy", "SDL_VIDEODRIVER": "x11",
                "XDG_DATA_HOME": os.path.join(root, "home")})
    return env


def level_file_problems(path, root):
    """The level file as stock lua5.1 reads it, against LEVEL_ENTRIES."""
    lua = shutil.which("lua5.1")
    if not lua:
        return ["no lua5.1 to read the level file with"]
    if not os.path.exists(path):
        return ["saveLevel wrote no " + path]
    reader = os.path.join(root, "read_level.lua")
    with open(reader, "w") as f:
        f.write(LEVEL_READER)
    run = subprocess.run([lua, reader, path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    entries = run.stdout.decode("utf-8", "replace").splitlines()
    if run.returncode != 0 or entries != LEVEL_ENTRIES:
        return ["lua5.1 reads the level file as %r, not %r" % (entries, LEVEL_ENTRIES)]
    return []


def play_input(exe, game, root):
    """The fifth run: the game played with xdotool's mouse, wheel and keys."""
    os.makedirs(root)
    place(exe, os.path.join(root, "trebuchet"))
    shutil.copytree(game, os.path.join(root, "minimal"))
    env = game_environment(root)
    env.pop("TREBUCHET_HEADLESS", None)  # played, so it does not quit at rest
    g = Game("input", [os.path.join(root, "trebuchet"), "minimal/config.lua"], env,
             wait=TIMEOUT, end_ok=True)
    problems = []
    try:
        g.find_window()
        g.move(*CLICK)
        for _ in range(3):
            g.xdo("click", 4)  # a notch of the wheel, up: zooms in
        time.sleep(1.5)  # the engine's zoom eases for half a second of frames
        g.click(*CLICK)
        time.sleep(0.5)
        g.key("Escape")
    except GameEnded:
        problems.append("the game ended before Escape")
    except (subprocess.TimeoutExpired, SystemExit) as e:  # no window, a failed xdotool
        problems.append("the game's window did not answer: %s" % e)
    try:
        code = g.proc.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        g.kill()
        code = None
        problems.append("no end within %d s" % TIMEOUT)
    time.sleep(0.2)  # the reader thread takes the last lines
    out = "\n".join(g.log) + "\n"
    if code not in (0, None):
        problems.append("exit code %d" % code)
    problems += ["log line: " + line for line in out.splitlines()
                 if any(mark in line for mark in FAILURES)]
    result = RESULT.search(out)
    boxes = {name: (float(x), float(y)) for name, x, y, _ in BOX.findall(out)}
    if not result or result.group(1) != "quit":
        problems.append("Escape did not quit the game")
    elif not float(result.group(3)) > 1.1:
        problems.append("the wheel did not zoom in (zoom %s)" % result.group(3))
    elif "box4" not in boxes:
        problems.append("the click dropped no box")
    else:
        # Dropped at the mouse: at x = CLICK[0] / (20 * zoom) for the zoom
        # of the click's frame, from 1 (before the wheel took) to the last.
        x, zoom = boxes["box4"][0], float(result.group(3))
        if not CLICK[0] / (20 * zoom) - 0.1 <= x <= CLICK[0] / 20 + 0.1:
            problems.append("the box was dropped at x %.2f, not under the mouse" % x)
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
    for name in ("source", "precompiled", "resources", "levels", "input"):
        root = os.path.join(work, name)
        if name == "input":
            problems, out = play_input(args.exe, args.game, root)
        else:
            problems, out = play(args.exe, args.game, root, name, args)
        print("%s: %s" % (name, "; ".join(problems) if problems else "passed"))
        if problems:
            failed = True
            sys.stdout.write(out[-4000:])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
