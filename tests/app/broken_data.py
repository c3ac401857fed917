#!/usr/bin/env python3
"""Runs the game on damaged copies of its data folder, one case each.

    broken_data.py --exe TREBUCHET --config CONFIG_LUA --data SAMPLE_FOLDER
                   [--work DIR] [--only NAME] [--table]

Every case copies the program (a hard link where the file system allows),
its configuration script and its data folder into a folder of its own, seeds
the per-user folder with a settings and a high-score file, damages one thing
and runs the program headless for a few frames. A case passes when the run
ends by itself in time with the expected exit code and log lines, without a
signal or a sanitizer report, and when the per-user files still load in
stock lua5.1 (or were kept aside whole as name.corrupt); on a per-user
folder where saving fails, when every file in it is byte for byte what it
was. A case with stop signals sends each once the log shows its line; the
run must then end within STOP_TIMEOUT seconds. Every run starts with SIGINT
and SIGTERM at their default action, or ignored where the case says so.
--table prints the cases and the line each run ended on, as a Markdown table.

The script ends with 1 when a case failed or lua5.1 is missing, else with
77 (CTest's skip) when a case could not run here (its data is missing, or
no user namespace may mount the small file system), else with 0.
"""
import argparse
import glob
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

LUA = shutil.which("lua5.1")  # stock Lua, which the per-user files must load in
TIMEOUT = 120  # seconds a run may take, sanitizer builds on a loaded machine included
STOP_TIMEOUT = 60  # seconds from a stop signal to the end of the run, the same
USER = os.path.join("TrebuchetSample", "Sample")
SETTINGS = b"audioEnabled = true\nlanguage = \"fi_FI\"\n"
HIGHSCORES = b"level1 = {\n  score = 1200\n}\n"
SKIPPED = 77  # CTest's SKIP_RETURN_CODE for this test
# The last two: the leak check at exit could not run (its exit code may be
# a case's expected 1), and a thread that the shut-down left running.
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "WARNING: ThreadSanitizer", "LeakSanitizer has encountered a fatal error",
                   "threads still running at exit")


class Case:
    def __init__(self, name, damage, expect, rc=1, needs=None, mount=None, level=None,
                 saved=None, unset=(), stop=(), frames=None, ignored=(), absent=(),
                 quiet=False, once=(), address_space=None, env=None):
        self.name = name
        self.level = level          # the level the sample starts at once
        self.damage = damage        # function(Run)
        self.expect = expect        # log lines (substrings) that must appear; {file} is
                                    # the damaged file as the game names it
        self.rc = rc                # exit code; -N: ended by signal N
        self.needs = needs          # glob (in the data folder) the case needs
        self.mount = mount          # None, "ro" or "full": the per-user folder on a small tmpfs
        # A Lua condition on the settings.lua saved at the end; the damaged
        # file loads, so it is not kept aside.
        self.saved = saved
        self.unset = unset          # environment variables the run goes without
        # (signal, log text), ...: each signal sent once the log shows its text.
        self.stop = stop
        self.frames = frames        # frames the sample plays before it quits
        self.ignored = ignored      # signals the run inherits ignored
        self.absent = absent        # log texts that must not appear
        # True: the run goes without TREBUCHET_LOG, so that expect and absent
        # are what a player's terminal shows.
        self.quiet = quiet
        self.once = once            # texts that must appear exactly once
        self.address_space = address_space  # KiB: the run's limit (ulimit -v)
        self.env = env or {}        # environment variables the run gets


class Run:
    def __init__(self, root, data_name):
        self.root = root
        self.data = os.path.join(root, data_name)
        self.user = os.path.join(root, "home", USER)
        self.damaged = None  # the file first() picked

    def named(self, text):
        if self.damaged:
            text = text.replace("{file}", os.path.relpath(self.damaged, self.root))
        return text

    def path(self, *parts):
        return os.path.join(self.data, *parts)

    def first(self, pattern):
        found = sorted(glob.glob(os.path.join(self.data, pattern)))
        if not found:
            raise RuntimeError("no " + pattern + " in the data folder")
        self.damaged = found[0]
        return found[0]

    def write(self, path, data):
        if isinstance(data, str):
            data = data.encode()
        with open(path, "wb") as f:
            f.write(data)

    def truncate(self, path, fraction=0.5):
        with open(path, "rb") as f:
            data = f.read()
        self.write(path, data[:int(len(data) * fraction)])

    def replace_in(self, path, old, new):
        with open(path) as f:
            text = f.read()
        if old not in text:
            raise RuntimeError(old + " not in " + path)
        self.write(path, text.replace(old, new, 1))


def config(run):
    return os.path.join(run.root, "config.lua")


def data_name_of(config_path):
    with open(config_path) as f:
        for line in f:
            line = line.strip()
            if line.startswith("datapath"):
                return line.split("=", 1)[1].strip().strip('"')
    raise RuntimeError("no datapath in " + config_path)


def failing_call(run, call):
    """Makes the first frame call a function, defined on line 1 of
    gamelogic.lua, that makes the failing call."""
    path = run.path("scripts", "gamelogic.lua")
    run.replace_in(path, 'log("first frame")', 'log("first frame") failingCall()')
    with open(path) as f:
        text = f.read()
    run.write(path, "function failingCall() " + call + " end\n" + text)


def garbage(run, path):
    run.write(path, bytes((i * 37 + 11) & 0xFF for i in range(4096)))


def config_value(what, old, new, message):
    """A case of config.lua with one value replaced, refused with message."""
    return Case("config.lua with " + what, lambda r: r.replace_in(config(r), old, new),
                ["[message box] Error!: config.lua: " + message + " -> OK"])


def config_skipped(what, replaced, lines):
    """A case of config.lua with values replaced ((old, new), ...) by values
    of the wrong type: the game starts without them, and the terminal names
    each skipped key once."""
    def damage(r):
        for old, new in replaced:
            r.replace_in(config(r), old, new)
    return Case("config.lua with " + what, damage, ["config.lua: " + l for l in lines],
                rc=0, quiet=True, once=lines)


# The box of an error that a host function raised names the script line
# that called it.
CALLER = "[message box] Error!: [string \"sample/scripts/gamelogic.lua\"]:"

CASES = [
    Case("config.lua missing", lambda r: os.remove(config(r)),
         # Named with the folder it was looked for in.
         ["[message box] Error!: Failed to open /", "/config.lua -> OK"]),
    Case("config.lua does not compile", lambda r: r.write(config(r), "width = = 800\n"),
         ["[message box] Error!: Error while compiling Lua: [string \"config.lua\"]:1:"]),
    Case("config.lua with a number for the data path",
         lambda r: r.replace_in(config(r), 'datapath = "', 'datapath = 5 --"'),
         ["[message box] Error!: Tried to get value datapath from table, but type was NUMBER "
          "instead of STRING, in config.lua: 5 is a number; write it in quotes -> OK"]),
    Case("config.lua with a width written as a string",
         lambda r: r.replace_in(config(r), "width = 800", 'width = "800"'),
         ["[message box] Error!: Tried to get value width from table, but type was STRING "
          "instead of NUMBER, in config.lua: \"800\" is a string; write the number without "
          "quotes -> OK"]),
    # A window size that no window can have is refused before the window.
    config_value("a word for the width", "width = 800", 'width = "wide"',
                 'width must be a number from 1 to 16384, not "wide"'),
    config_value("a table for the height", "height = 600", "height = {}",
                 "height must be a number from 1 to 16384, not a table"),
    config_value("a negative width", "width = 800", "width = -5",
                 "width must be a number from 1 to 16384, not -5"),
    config_value("a zero height", "height = 600", "height = 0",
                 "height must be a number from 1 to 16384, not 0"),
    # Other values of the wrong kind are skipped, each named on the terminal.
    config_skipped("a word for the frame rate", [("framerate = 60", 'framerate = "fast"')],
                   ['framerate is skipped: "fast" is not a number']),
    config_skipped("values of the wrong kind for four keys",
                   [('name = "Trebuchet"', "name = {}"),
                    ("width = 800", 'width = 800 fullscreen = 1 showCursor = "no"'),
                    ('deviceModel = "desktop"', "deviceModel = true")],
                   ["name is skipped: a table is not a string",
                    "fullscreen is skipped: 1 is not true or false",
                    'showCursor is skipped: "no" is not true or false',
                    "deviceModel is skipped: a boolean is not a string"]),
    # Its bytes reach the window title escaped (X11 leaked a title that
    # is not UTF-8).
    Case("config.lua with a name that is not UTF-8",
         lambda r: r.replace_in(config(r), 'name = "', 'name = "\\233\\255'),
         ["first frame"], rc=0),
    # SDL would fall back to a display that shows nothing, whose OpenGL
    # cannot be loaded ("glewInit failed! Reason: Unknown error").
    Case("no display at all", lambda r: None,
         ["[message box] Error: Failed to create main window: no display could be opened ("],
         unset=("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")),
    Case("config.lua without a per-user folder",
         lambda r: r.replace_in(config(r), "publisher = ", "unused = "),
         ["no per-user folder (publisher \"\", product \"Sample\"): per-user files go to /",
          "first frame"], rc=0),
    # Said once, before the window, and nothing is looked for in it: no box
    # for each start-up script.
    Case("a data path that does not exist",
         lambda r: r.replace_in(config(r), 'datapath = "', 'datapath = "missing-'),
         ['[message box] Error!: config.lua: datapath must be a folder, not "missing-sample": '
          "there is no folder /"], quiet=True,
         absent=["C++ Exception Generated!", "calculatePlaytime", "Unable to load", "createStartUp"]),
    Case("a script path that does not exist",
         lambda r: r.replace_in(config(r), 'scriptPath = "', 'scriptPath = "missing-'),
         ['[message box] Error!: scriptPath must be a folder in the data folder, not '
          '"missing-scripts": there is no folder sample/missing-scripts -> OK'], quiet=True,
         absent=["C++ Exception Generated!", "calculatePlaytime", "Unable to load", "createStartUp"]),
    # A missing game logic is reported by its path; without it the scripts'
    # functions are missing and the first call ends the run, naming it.
    Case("gamelogic.lua missing", lambda r: os.remove(r.path("scripts", "gamelogic.lua")),
         ["Unable to load lua file sample/scripts/gamelogic.lua",
          "[message box] C++ Exception Generated!: Failed to open sample/scripts/gamelogic.lua",
          "[message box] Error!: sample/scripts/gamelogic.lua failed to load, so "
          "createStartUpAssets is not a function (the engine calls it once, at the end of "
          "start-up)"]),
    Case("gamelogic.lua with a syntax error",
         lambda r: r.write(r.path("scripts", "gamelogic.lua"), "function update(\n"),
         ["Error while compiling Lua: [string \"sample/scripts/gamelogic.lua\"]",
          "[message box] Error!: sample/scripts/gamelogic.lua failed to load, so "
          "createStartUpAssets is not a function"]),
    # An engine error raised by a host function names the script line that
    # called it, in the box and the log.
    Case("a host function that fails in update",
         lambda r: failing_call(r, 'getWorldPoint("woodPillar01", 0, 0)'),
         [CALLER + "1: getWorldPoint: no object named \"woodPillar01\" -> OK"]),
    Case("a start-up script that raises an error",
         lambda r: r.write(r.path("scripts", "starLimits.lua"), "limits = nosuch.field\n"),
         ["[message box] C++ Exception Generated!: [string \"sample/scripts/starLimits.lua\"]:1: "
          "attempt to index global 'nosuch'", "Unable to load lua file sample/scripts/starLimits.lua",
          "first frame"], rc=0),
    Case("a resource file truncated", lambda r: r.truncate(r.first("images/*.dat")),
         [CALLER, ": Malformed VOLM file: {file} -> OK"]),
    Case("an image of a resource file missing",
         lambda r: os.remove(r.first("images/*.png")),
         [CALLER, ": Failed to open {file} -> OK"]),
    Case("an image of a resource file corrupt", lambda r: garbage(r, r.first("images/*.png")),
         [CALLER, ": png_check_sig failed while loading \"{file}\". File is not png?"]),
    # Files of another kind under a resource's name say what they are not.
    Case("an image of a resource file that is a short text file",
         lambda r: r.write(r.first("images/*.png"), "oops\n"),
         [CALLER, ': png_check_sig failed while loading "{file}". File is not png? -> OK']),
    Case("a resource file that is a text file",
         lambda r: r.write(r.first("images/*.dat"), "-- not a resource file\nx = 1\n"),
         [CALLER, ': {file} is not a VOLM resource file (it begins with "-- not a"), nor a '
          "headerless sprite sheet: Unexpected end of file in {file}. -> OK"]),
    Case("a sound file corrupt", lambda r: garbage(r, r.first("sounds/*.wav")),
         [CALLER, ": Only RIFF/WAVE sounds are currently supported: {file}"],
         needs="sounds/*.wav"),
    # The level cases start the sample's first level at once (a switch of
    # the sample's own scripts) and play a few frames of it.
    Case("a level file truncated", lambda r: r.truncate(r.first("levels/level1.lua")),
         ["Unable to load level.", "level 1 could not be loaded"], rc=0,
         needs="levels/level1.lua", level=1),
    Case("a level file with a syntax error",
         lambda r: r.write(r.first("levels/level1.lua"), "world = {{\n"),
         ["Unable to load level.", "level 1 could not be loaded"], rc=0,
         needs="levels/level1.lua", level=1),
    # On the terminal alone, without the diagnostic stream: the line of a
    # level that does not load, then the level and why, once.
    Case("a level file with a syntax error, on the terminal",
         lambda r: r.write(r.first("levels/level1.lua"), "world = {{\n"),
         ["Unable to load level.\nLevel {file}: Error while compiling Lua: [string \"{file}\"]:2: "
          "unexpected symbol near '<eof>'\n"], rc=0, needs="levels/level1.lua", level=1,
         quiet=True, once=["unexpected symbol near"]),
    Case("a level file that calls os.exit, on the terminal",
         lambda r: r.write(r.first("levels/level1.lua"), "world = {}\nos.exit(3)\n"),
         ["Unable to load level.\nLevel {file}: [string \"{file}\"]:2: attempt to index global "
          "'os' (a nil value)\n"], rc=0, needs="levels/level1.lua", level=1, quiet=True,
         once=["attempt to index global 'os'"]),
    Case("a level file precompiled, on the terminal",
         lambda r: r.write(r.first("levels/level1.lua"), b"\x1bLuaQ\x00\x01\x04\x08\x04\x08\x00"),
         ["Unable to load level.\nLevel {file}: Error while compiling Lua: {file}: precompiled "
          "chunks are not accepted\n"], rc=0, needs="levels/level1.lua", level=1, quiet=True,
         once=["precompiled chunks are not accepted"]),
    Case("a level file with objects of unknown blocks",
         lambda r: r.replace_in(r.first("levels/level1.lua"), 'definition = "',
                                'definition = "noSuchBlock'),
         ["has an unknown block or material, left out", "started"], rc=0,
         needs="levels/level1.lua", level=1),
    Case("blocks.lua with a block of an unknown material",
         lambda r: r.replace_in(r.path("scripts", "blocks.lua"), 'material = "wood"',
                                'material = "noSuchMaterial"'),
         ["has an unknown block or material, left out", "started"], rc=0,
         needs="scripts/blocks.lua", level=1),
    Case("blocks.lua with a block of an unknown sprite",
         lambda r: r.replace_in(r.path("scripts", "blocks.lua"), 'material = "wood"',
                                'material = "wood", sprite = "noSuchSprite"'),
         ["started", "Sprite not found: noSuchSprite\n"], rc=0, needs="scripts/blocks.lua",
         level=1),
    Case("blocks.lua without its materials",
         lambda r: r.replace_in(r.path("scripts", "blocks.lua"), "materials = {",
                                "materialz = {"),
         ["level 1 could not be loaded"], rc=0, needs="scripts/blocks.lua", level=1),
    Case("particles.lua without its effects",
         lambda r: r.replace_in(r.path("scripts", "particles.lua"), "particles = {",
                                "particlez = {"),
         ["started"], rc=0, needs="scripts/particles.lua", level=1),
    Case("settings.lua corrupt", lambda r: r.write(os.path.join(r.user, "settings.lua"), "x = = 1"),
         ["settings.lua.corrupt", "first frame"], rc=0),
    Case("settings.lua empty", lambda r: r.write(os.path.join(r.user, "settings.lua"), ""),
         ["first frame"], rc=0),
    # Values of the wrong type are dropped one by one, the rest kept.
    Case("settings.lua with values of the wrong type",
         lambda r: r.write(os.path.join(r.user, "settings.lua"),
                           'launches = "x"\nvolume = "loud"\nplaytime = {}\nmusic = 1\n'
                           'audioEnabled = "yes"\nlanguage = 7\n'),
         ["settings.lua: launches ignored", "settings.lua: volume ignored",
          "settings.lua: playtime ignored", "settings.lua: music ignored",
          "settings.lua: audioEnabled ignored", "settings.lua: language ignored", "first frame"],
         rc=0, saved='launches == 1 and type(playtime) == "number" and volume == nil '
                     'and music == nil and audioEnabled == nil and language == nil'),
    Case("settings.lua with a volume out of range",
         lambda r: r.write(os.path.join(r.user, "settings.lua"), "volume = 5\nmusic = false\n"),
         ["settings.lua: volume ignored", "first frame"], rc=0,
         saved="volume == nil and music == false and launches == 1"),
    Case("highscores.lua corrupt",
         lambda r: r.write(os.path.join(r.user, "highscores.lua"), b"\x1bLua\x51garbage"),
         ["highscores.lua.corrupt", "first frame"], rc=0),
    Case("settings.lua a folder", lambda r: (os.remove(os.path.join(r.user, "settings.lua")),
                                              os.mkdir(os.path.join(r.user, "settings.lua"))),
         ["settings.lua was not read at start, so it is not saved over", "first frame"], rc=0),
    Case("settings.lua a named pipe", lambda r: (os.remove(os.path.join(r.user, "settings.lua")),
                                                  os.mkfifo(os.path.join(r.user, "settings.lua"))),
         ["settings.lua cannot be read and is kept", "not saved over", "first frame"], rc=0),
    Case("settings.lua that runs without end",
         lambda r: r.write(os.path.join(r.user, "settings.lua"), "while true do end"),
         ["settings.lua.corrupt", "refused: it does more than assign constants (a jump)",
          "first frame"], rc=0),
    # 255 bytes that double a string to 64 MB and compare it with itself
    # without end (23 ms a comparison): no bound by instructions ends it.
    Case("settings.lua that compares a 64 MB string",
         lambda r: r.write(os.path.join(r.user, "settings.lua"),
                           ('local s="0123456789abcdef" ' + "s=s..s " * 22 +
                            "while not(s<s)do end\n--").ljust(255, "-")),
         ["settings.lua.corrupt", "refused: it does more than assign constants (a concatenation)",
          "first frame"], rc=0),
    # The reviewer's 512 KiB: a string of 262,144 blanks and a digit, then
    # a=s+s lines, each converting the whole string (16 s, then accepted).
    Case("settings.lua with arithmetic on a string",
         lambda r: r.write(os.path.join(r.user, "settings.lua"), arithmetic_on_a_string(512 << 10)),
         ["settings.lua.corrupt", "refused: it does more than assign constants (arithmetic on a string)",
          "first frame"], rc=0),
    # More than the table writer writes at most: refused unread.
    Case("settings.lua larger than the writer writes",
         lambda r: r.write(os.path.join(r.user, "settings.lua"),
                           ("volume = 1\n--").ljust((16 << 20) + 1, "-")),
         ["settings.lua.corrupt", "refused: 16777217 bytes, more than the 16 MB that a saved table "
          "takes at most", "first frame"], rc=0),
    # A string method in a per-user file: the 100-byte pattern backtracks
    # for hours where it can run.
    Case("settings.lua with a pattern that backtracks",
         lambda r: r.write(os.path.join(r.user, "settings.lua"),
                           'volume = 1 local s = ("a"):rep(40) local p = ("a?"):rep(40) .. s '
                           'ok = s:find(p)'),
         ["settings.lua.corrupt", "refused: it does more than assign constants (a call)",
          "first frame"], rc=0),
    # 1 MB of keys that share one hash chain, each looked up past all the
    # others: 3 s, and minutes for 16 MB, before the steps along the chains
    # were bounded.
    Case("highscores.lua whose keys hash alike",
         lambda r: r.write(os.path.join(r.user, "highscores.lua"), names_that_hash_alike(1 << 20)),
         ["highscores.lua.corrupt", "refused: its strings or keys hash alike", "first frame"], rc=0),
    Case("highscores.lua a folder", lambda r: (os.remove(os.path.join(r.user, "highscores.lua")),
                                                os.mkdir(os.path.join(r.user, "highscores.lua"))),
         ["first frame"], rc=0),
    # A script that never returns (an author's mistake) ends with the signal
    # the normal way: the settings are saved, playtime included.
    Case("an update that never returns, SIGTERM", lambda r: loop_in_update(r),
         ["looping", "stopped by a signal", "interrupted"], rc=0,
         saved='launches == 1 and type(playtime) == "number"', stop=[(signal.SIGTERM, "looping")]),
    Case("an update that never returns, SIGINT", lambda r: loop_in_update(r),
         ["looping", "stopped by a signal", "interrupted"], rc=0,
         saved='launches == 1 and type(playtime) == "number"', stop=[(signal.SIGINT, "looping")]),
    Case("an update that loops in a coroutine, SIGTERM", lambda r: loop_in_update(r, COROUTINE),
         ["looping", "stopped by a signal", "interrupted"], rc=0,
         saved='launches == 1 and type(playtime) == "number"', stop=[(signal.SIGTERM, "looping")]),
    Case("an update that loops in an xpcall and its handler, SIGINT",
         lambda r: loop_in_update(r, XPCALL),
         ["looping", "stopped by a signal", "interrupted"], rc=0,
         saved='launches == 1 and type(playtime) == "number"', stop=[(signal.SIGINT, "looping")]),
    # What a player's terminal shows of a stop (no TREBUCHET_LOG): one line,
    # the signal and the script's place, without the Lua error's text.
    Case("an update that never returns, SIGTERM, on a player's terminal",
         lambda r: (r.first("scripts/gamelogic.lua"),
                    loop_in_update(r, '_G.io.stderr:write("looping\\n") while true do end')),
         ["framework: stopped by SIGTERM in {file}, line "], rc=0, quiet=True,
         once=["framework: stopped by"],
         absent=["interrupted", "call stack not available", "[string"],
         saved='launches == 1 and type(playtime) == "number"', stop=[(signal.SIGTERM, "looping")]),
    Case("an update that never returns, SIGINT, on a player's terminal",
         lambda r: (r.first("scripts/gamelogic.lua"),
                    loop_in_update(r, '_G.io.stderr:write("looping\\n") while true do end')),
         ["framework: stopped by SIGINT (Ctrl+C) in {file}, line "], rc=0, quiet=True,
         once=["framework: stopped by"], absent=["interrupted", "call stack not available"],
         saved='launches == 1 and type(playtime) == "number"', stop=[(signal.SIGINT, "looping")]),
    # The first stop ends update; the shut-down's calculatePlaytime, which runs
    # after it, loops too: the second ends the run at once, as SIGINT ends a
    # program, and nothing is saved.
    Case("an update and calculatePlaytime that loop in coroutines, SIGINT twice",
         lambda r: (loop_in_update(r, COROUTINE), loop_in_playtime(r)),
         ["looping", "stopped by a signal", "interrupted", "playtime looping"], rc=-signal.SIGINT,
         stop=[(signal.SIGINT, "looping"), (signal.SIGINT, "playtime looping")]),
    # No box during the start-up scripts either: the stop ends the start.
    Case("an updateValues that never returns, SIGTERM", lambda r: loop_in_update_values(r),
         ["looping", "stopped by a signal", "interrupted"], rc=0, absent=["message box"],
         saved='(launches or 0) == 0 and type(playtime) == "number"',
         stop=[(signal.SIGTERM, "looping")]),
    Case("SIGTERM between frames", lambda r: None,
         ["first frame"], rc=0, saved='launches == 1 and type(playtime) == "number"',
         stop=[(signal.SIGTERM, "first frame presented")], frames=1000000),
    # A background job of a shell without job control: SIGINT stays ignored,
    # also while a script runs (the busy update goes on to "still running");
    # SIGTERM still ends the run. SIGTERM may land in a later frame's update
    # and interrupt it there, so "interrupted" may follow.
    Case("SIGINT ignored by the parent, then SIGTERM", lambda r: busy_in_update(r),
         ["busy", "still running", "first frame"], rc=0,
         saved='launches == 1 and type(playtime) == "number"',
         stop=[(signal.SIGINT, "busy"), (signal.SIGTERM, "still running")], frames=1000000,
         ignored=(signal.SIGINT,)),
    Case("the per-user folder read-only", lambda r: None,
         ["settings.lua not saved", "first frame"], rc=0, mount="ro"),
    Case("the per-user folder full", lambda r: None,
         ["settings.lua not saved", "first frame"], rc=0, mount="full"),
]


COROUTINE = "G.coroutine.wrap(function() while true do end end)()"
# The first stop arrives in the body; a handler that ran for it would run
# with the interpreter's hooks off and loop for ever.
XPCALL = "G.xpcall(function() while true do end end, function(e) while true do end end)"


def arithmetic_on_a_string(size):
    """size bytes: a local string of half of them, blanks and a digit, then
    a=s+s lines."""
    text = 'local s = "' + " " * (size // 2) + '1"\n'
    return text + "a=s+s\n" * ((size - len(text)) // 6)


def names_that_hash_alike(size):
    """At least size bytes of a table t of 24-byte keys that Lua 5.1's hash,
    which takes every byte of a string under 32 bytes, leaves with one
    remainder by 2^16: 22 letters that count, after two bytes (not 0)
    chosen to give it (as tests/lua/DataFileShapes.h makes them)."""
    mask, target = 0xFFFF, 0x5A5A

    def step(h, byte):
        return (h ^ (((h << 5) + (h >> 2) + byte) & 0xFFFFFFFF)) & 0xFFFFFFFF

    lines = ["t = {\n"]
    total, i = len(lines[0]), 0
    while total < size:
        letters, n = [], i
        for _ in range(22):
            letters.append(chr(ord("a") + n % 26))
            n //= 26
        h = 24
        for c in reversed(letters):
            h = step(h, ord(c))
        for second in range(1, 256):
            h1 = step(h, second)
            first = ((target ^ h1) - ((h1 << 5) + (h1 >> 2))) & mask
            if 0 < first < 256:
                lines.append('    ["\\%03d\\%03d%s"] = 1,\n' % (first, second, "".join(letters)))
                total += len(lines[-1])
        i += 1
    return "".join(lines) + "}\n"


def append_to_game_logic(run, text):
    with open(run.path("scripts", "gamelogic.lua"), "a") as f:
        f.write("\n" + text)


def loop_in_update(run, loop="while true do end"):
    """The third frame's update loops without end."""
    append_to_game_logic(run, "local sampleUpdate = update\n"
                              "function update(dt)\n"
                              "  sampleUpdate(dt)\n"
                              "  if frames == 3 then\n"
                              "    log(\"looping\")\n"
                              "    %s\n"
                              "  end\n"
                              "end\n" % loop)


def loop_in_playtime(run):
    append_to_game_logic(run, "function calculatePlaytime()\n"
                              "  log(\"playtime looping\")\n"
                              "  %s\n"
                              "end\n" % COROUTINE)


def loop_in_update_values(run):
    append_to_game_logic(run, "local sampleUpdateValues = updateValues\n"
                              "function updateValues()\n"
                              "  sampleUpdateValues()\n"
                              "  log(\"looping\")\n"
                              "  while true do end\n"
                              "end\n")


def busy_in_update(run):
    """The third frame's update keeps the script running for 2 s."""
    append_to_game_logic(run, "local sampleUpdate = update\n"
                              "function update(dt)\n"
                              "  sampleUpdate(dt)\n"
                              "  if frames == 3 then\n"
                              "    log(\"busy\")\n"
                              "    local start = G.os.clock()\n"
                              "    while G.os.clock() - start < 2 do end\n"
                              "    log(\"still running\")\n"
                              "  end\n"
                              "end\n")


def with_signals(ignored, address_space=None):
    """A preexec_fn: SIGINT and SIGTERM at their default action, but those
    ignored; with address_space (KiB), that limit of the address space."""
    def set_up():
        for sig in (signal.SIGINT, signal.SIGTERM):
            signal.signal(sig, signal.SIG_IGN if sig in ignored else signal.SIG_DFL)
        if address_space:
            limit = address_space * 1024
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return set_up


PF_EXITING = 0x4  # the kernel's flag of a task that has begun to exit


def still_runs(pid, tid):
    """Whether thread tid of process pid has not begun to end: one that has
    (e.g. was joined, while the kernel lists its task a moment longer) takes
    no signal whatever its mask."""
    try:
        with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
            stat = f.read()
    except OSError:
        return False
    fields = stat[stat.rfind(")") + 2:].split()
    return len(fields) > 6 and fields[0] not in "ZX" and not int(fields[6]) & PF_EXITING


def threads_taking_stops(pid):
    """The threads of process pid but its main one that leave SIGINT or
    SIGTERM unblocked, so that the kernel may run the stop's handler there
    instead of on the main thread, where the scripts run."""
    found = []
    stops = (1 << (signal.SIGINT - 1)) | (1 << (signal.SIGTERM - 1))
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return found
    for tid in tasks:
        if tid == str(pid) or not still_runs(pid, tid):
            continue
        try:
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                fields = dict(line.rstrip("\n").split(":\t", 1) for line in f if ":\t" in line)
        except OSError:
            continue  # ended meanwhile
        if int(fields.get("SigBlk", "0"), 16) & stops != stops:
            found.append("%s (%s)" % (tid, fields.get("Name", "?")))
    return found


def run_stopped(command, cwd, env, stop, ignored):
    """Runs the command, sends each of stop's signals once its output shows
    the signal's text and waits STOP_TIMEOUT seconds for its end. The output,
    the exit code (None for a run that did not end) and the threads but the
    main one that left the signals unblocked when they were sent."""
    p = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, preexec_fn=with_signals(ignored))
    log = Log(p)
    ended = True
    taking = []
    for sig, text in stop:
        log.wait_for(text)
        if p.poll() is None:
            taking += [t for t in threads_taking_stops(p.pid) if t not in taking]
            p.send_signal(sig)
    try:
        p.wait(STOP_TIMEOUT)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        ended = False
    return log.text(), p.returncode if ended else None, taking


class Log:
    """The output of process p, read line by line as it comes."""

    def __init__(self, p):
        self.p = p
        self.lines = []
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self.read)
        self.reader.start()

    def read(self):
        for line in self.p.stdout:
            with self.changed:
                self.lines.append(line)
                self.changed.notify_all()
        with self.changed:
            self.lines.append(None)
            self.changed.notify_all()

    def shown(self, text):
        """Whether a line so far holds text."""
        with self.changed:
            return any(line and text.encode() in line for line in self.lines)

    def wait_for(self, text, timeout=TIMEOUT):
        """Until a line holds text or the output ends."""
        with self.changed:
            self.changed.wait_for(lambda: None in self.lines or any(
                line and text.encode() in line for line in self.lines), timeout)

    def text(self):
        """All of the output, once it ended."""
        self.reader.join()
        return b"".join(line for line in self.lines if line)


def can_mount(work):
    """Whether a user namespace may mount a small tmpfs and make it read-only,
    as the per-user folder cases do."""
    point = tempfile.mkdtemp(prefix="mount-", dir=work)
    script = ('mount -t tmpfs -o size=64k none "$1" && mount -o remount,ro "$1"')
    try:
        return subprocess.run(["unshare", "-rm", "sh", "-c", script, "sh", point],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=60).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        return False
    finally:
        os.rmdir(point)


def place(src, dst):
    try:
        os.link(src, dst)
    except OSError:
        shutil.copy2(src, dst)


def lua_holds(script, path):
    """Whether stock lua5.1 runs script with arg[1] = path without an error."""
    return subprocess.run([LUA, "-", path], input=script.encode(), stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def loads_in_lua(path):
    return lua_holds("assert(loadfile(arg[1]))", path)


def saved_settings_hold(path, condition):
    return lua_holds("dofile(arg[1]) assert(%s)" % condition, path)


def mount_script(mode, user):
    """A shell line that mounts a small tmpfs on the per-user folder with the
    seeded files in it, read-only or filled up, then starts the program."""
    lines = [
        "set -e",
        "seed=$(mktemp -d)",
        'cp -a "$USER_DIR"/. "$seed"/',
        'mount -t tmpfs -o size=64k none "$USER_DIR"',
        'cp -a "$seed"/. "$USER_DIR"/',
    ]
    if mode == "ro":
        lines.append('mount -o remount,ro "$USER_DIR"')
    else:
        lines.append('dd if=/dev/zero of="$USER_DIR/.filler" bs=1k count=128 2>/dev/null || true')
    # What the run left, for the checks outside the mount.
    lines += ["set +e", '"$@"', "rc=$?", 'rm -f "$USER_DIR/.filler"',
              'cp -a "$USER_DIR"/. "$AFTER_DIR"/', "exit $rc"]
    return "\n".join(lines)


def run_case(case, args, work, mount_ok):
    root = tempfile.mkdtemp(prefix="case-", dir=work)
    data_name = data_name_of(args.config)
    run = Run(root, data_name)
    exe = os.path.join(root, "trebuchet")
    place(args.exe, exe)
    shutil.copy(args.config, config(run))
    shutil.copytree(args.data, run.data)
    os.makedirs(run.user)
    seeded = {"settings.lua": SETTINGS, "highscores.lua": HIGHSCORES}
    for name, data in seeded.items():
        run.write(os.path.join(run.user, name), data)
    if case.needs and not glob.glob(os.path.join(run.data, case.needs)):
        return "skipped", "no " + case.needs + " in this data folder"
    if case.mount and not mount_ok:
        return "skipped", "no user namespaces to mount a small file system"
    before = user_files(run.user, seeded)
    case.damage(run)
    damaged = user_files(run.user, seeded)
    kept = folder_bytes(run.user)

    env = dict(os.environ)
    env.update({"TREBUCHET_HEADLESS": "1", "TREBUCHET_FRAMES": "5", "SDL_AUDIODRIVER": "dummy",
                "TREBUCHET_LOG": "1",
                "XDG_DATA_HOME": os.path.join(root, "home"), "USER_DIR": run.user,
                "AFTER_DIR": os.path.join(root, "after")})
    os.makedirs(env["AFTER_DIR"])
    if case.quiet:
        env["TREBUCHET_LOG"] = "0"
    for name in case.unset:
        env.pop(name, None)
    if case.level:
        env["TREBUCHET_LEVEL"] = str(case.level)
        env["TREBUCHET_FRAMES"] = "30"
    if case.frames:
        env["TREBUCHET_FRAMES"] = str(case.frames)
    env.update(case.env)
    command = [exe]
    if case.mount:
        command = ["unshare", "-rm", "sh", "-c", mount_script(case.mount, run.user), "sh", exe]
    taking = []
    if case.stop:
        raw, returncode, taking = run_stopped(command, root, env, case.stop, case.ignored)
        if returncode is None:
            return "failed", "no end within %d s of the signal" % STOP_TIMEOUT
    else:
        try:
            p = subprocess.run(command, cwd=root, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, timeout=TIMEOUT,
                               preexec_fn=with_signals(case.ignored, case.address_space))
        except subprocess.TimeoutExpired:
            return "failed", "no end within %d s" % TIMEOUT
        raw, returncode = p.stdout, p.returncode
    out = raw.decode("utf-8", "replace")
    with open(os.path.join(root, "output.txt"), "w") as f:
        f.write(out)
    expect = [run.named(line) for line in case.expect]
    last = last_line(out, expect)

    problems = []
    if taking:
        problems.append("threads that take the stop signals: " + ", ".join(taking))
    if returncode != case.rc:
        problems.append("killed by signal %d" % -returncode if returncode < 0 else
                        "exit code %d" % returncode)
        problems[-1] += ", expected " + ("signal %d" % -case.rc if case.rc < 0 else
                                         "exit code %d" % case.rc)
    for mark in SANITIZER_MARKS:
        if mark in out:
            problems.append("sanitizer report: " + mark)
    for line in expect:
        if line not in out:
            problems.append("no log line with: " + line)
    for text in case.absent:
        if text in out:
            problems.append("a log line with: " + text)
    for text in case.once:
        if out.count(text) != 1:
            problems.append("%d times, not once: %s" % (out.count(text), text))
    # A mounted per-user folder was copied out before the mount went away.
    user = os.path.join(root, "after") if case.mount else run.user
    for name in seeded:
        problems += check_user_file(user, name, before.get(name),
                                    None if case.saved else damaged.get(name))
    if case.saved and not saved_settings_hold(os.path.join(user, "settings.lua"), case.saved):
        problems.append("the saved settings.lua does not hold: " + case.saved)
    if case.mount:
        problems += changed_files(kept, folder_bytes(user))
    if problems:
        return "failed", "; ".join(problems) + " (log: " + os.path.join(root, "output.txt") + ")"
    shutil.rmtree(root, ignore_errors=True)
    return "passed", last


def user_files(user, names):
    """The bytes of each named file that is a file."""
    found = {}
    for name in names:
        p = os.path.join(user, name)
        if os.path.isfile(p):
            with open(p, "rb") as f:
                found[name] = f.read()
    return found


def folder_bytes(folder):
    """The bytes of every file in folder (None for what is not a file), by
    name."""
    found = {}
    for name in os.listdir(folder):
        p = os.path.join(folder, name)
        if os.path.isfile(p):
            with open(p, "rb") as f:
                found[name] = f.read()
        else:
            found[name] = None
    return found


def changed_files(before, after):
    """What differs between two folder_bytes of a folder where saving fails."""
    problems = []
    for name in sorted(set(before) | set(after)):
        if name not in after:
            problems.append(name + " gone from a folder where saving fails")
        elif name not in before:
            problems.append(name + " made in a folder where saving fails")
        elif before[name] != after[name]:
            problems.append(name + " changed on a folder where saving fails")
    return problems


def check_user_file(user, name, before, damaged):
    """The per-user file loads (or is a folder or pipe the case made), and a damaged
    one that does not load was kept aside byte for byte."""
    p = os.path.join(user, name)
    problems = []
    if os.path.exists(p) and not os.path.isfile(p):
        return problems
    if os.path.exists(p) and not loads_in_lua(p):
        problems.append(name + " does not load in lua5.1")
    if damaged is not None and damaged != before and damaged != b"":
        corrupt = p + ".corrupt"
        if not os.path.isfile(corrupt):
            problems.append(name + ".corrupt missing")
        else:
            with open(corrupt, "rb") as f:
                if f.read() != damaged:
                    problems.append(name + ".corrupt differs from the damaged file")
    for leftover in glob.glob(p + ".*"):
        if not leftover.endswith(".corrupt"):
            problems.append("left behind: " + os.path.basename(leftover))
    return problems


def last_line(out, expect):
    """The log line that tells what happened: the one with the case's first
    expected text."""
    for line in out.splitlines():
        if expect and expect[0] in line:
            return line.strip()
    return ""


def game_arguments(description):
    """The arguments of a script that runs the game on copies of its data
    folder: --exe, --config, --data, --work and --only."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--exe", required=True)
    ap.add_argument("--config", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--work")
    ap.add_argument("--only")
    return ap


def fresh_work(args, name):
    """The empty work folder: --work, else name beside the program."""
    work = args.work or os.path.join(os.path.dirname(os.path.abspath(args.exe)), name)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    return work


def main(cases=None, doc=__doc__):
    """Runs cases (CASES when None) as the command line says; doc is the
    calling script's."""
    ap = game_arguments(doc.splitlines()[0])
    ap.add_argument("--table", action="store_true")
    args = ap.parse_args()
    if not LUA:
        print("broken_data: lua5.1 is missing (scripts/setup installs it); the per-user files "
              "cannot be checked")
        return 1
    work = fresh_work(args, "broken-data")
    mount_ok = can_mount(work)
    failed = skipped = 0
    rows = []
    for case in CASES if cases is None else cases:
        if args.only and args.only not in case.name:
            continue
        result, detail = run_case(case, args, work, mount_ok)
        rows.append((case.name, result, detail))
        print("%-50s %s  %s" % (case.name, result, detail), flush=True)
        failed += result == "failed"
        skipped += result == "skipped"
    if args.table:
        print("\n| damage | result | the run ended with |\n|---|---|---|")
        for name, result, detail in rows:
            print("| %s | %s | `%s` |" % (name, result, detail.replace("|", "\\|")))
    if failed:
        return 1
    if skipped:
        print("broken_data: %d case%s could not run here" % (skipped, "" if skipped == 1 else "s"))
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main())
