#!/usr/bin/env python3
"""Stops the game with SIGTERM and SIGINT at a spread of moments across a
large save, in a game and at exit, and checks that no stop costs a save.

    stopped_saves.py --exe TREBUCHET --config CONFIG_LUA --data SAMPLE_FOLDER
                     [--work DIR] [--moments N] [--only NAME]

In a game, the sample's third frame builds a table of ITEMS strings and
saves it with saveLuaFile to the per-user folder, over an old file. At exit,
the third frame puts as many strings into the settings, which the shut-down
saves over the old settings.lua. A first run without a stop times the save
(from the log line before it); the stopped runs then send their signal
(SIGTERM and SIGINT in turn) at N moments spread from before the save to
after its end. The moments only spread the signals: whether a save had begun
is decided from what the program did when the signal was sent, the save's
temporary file beside the target (it exists from the save's first byte to
its last) or the log line after it. Each run must end with exit code 0 and
leave the file the old one or the complete new one: the new one whenever
the save had begun, and at exit always (a stop saves the settings). A
scenario passes when some stop also landed while its save ran.

The script ends with 1 when a check failed or lua5.1 is missing, else 0.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import broken_data as bd  # noqa: E402  the runs' folders, signals and checks

ITEMS = 300000  # strings in the saved table: about 9 MB of text
OLD = b'marker = "old"\n'
# The strings, in the game's Lua and in the check's.
ITEM = '"stone " .. i .. " hit block " .. i % 977'
EXTRA_MOMENTS = 8  # moments added between two runs when none landed in the save

IN_A_GAME = """
local sampleUpdate = update
function update(dt)
  sampleUpdate(dt)
  if frames == 3 then
    log("building")
    big = {marker = "new", log = {}}
    for i = 1, %d do big.log[i] = %s end
    log("saving")
    saveLuaFile("big.lua", "big", true)
    log("saved")
  end
end
""" % (ITEMS, ITEM)

AT_EXIT = """
local sampleUpdate = update
function update(dt)
  sampleUpdate(dt)
  if frames == 3 then
    settings.marker = "new"
    settings.log = {}
    for i = 1, %d do settings.log[i] = %s end
  end
  if frameLimit > 0 and frames >= frameLimit then
    log("exiting")
  end
end
""" % (ITEMS, ITEM)

NEW = ('dofile(arg[1]) assert(marker == "new" and #log == %d) '
       'for i = 1, %d, 997 do assert(log[i] == %s) end' % (ITEMS, ITEMS, ITEM))


class Scenario:
    def __init__(self, name, script, file, anchor, done, frames, always_new):
        self.name = name
        self.script = script        # appended to the sample's game logic
        self.file = file            # the per-user file saved over
        self.anchor = anchor        # the log text the moments count from
        self.done = done            # the log text once the save ended, or None
        self.frames = frames        # TREBUCHET_FRAMES
        self.always_new = always_new  # the save runs whatever the stop


SCENARIOS = [
    Scenario("in a game (saveLuaFile)", IN_A_GAME, "big.lua", "building", "saved", 1000000, False),
    Scenario("at exit (the settings)", AT_EXIT, "settings.lua", "exiting", None, 5, True),
]


class Game:
    """One folder with the program, its configuration and the data folder
    with the scenario's script; each run gets a fresh per-user folder."""

    def __init__(self, args, work, scenario):
        self.root = tempfile.mkdtemp(prefix="stop-", dir=work)
        run = bd.Run(self.root, bd.data_name_of(args.config))
        self.exe = os.path.join(self.root, "trebuchet")
        bd.place(args.exe, self.exe)
        shutil.copy(args.config, bd.config(run))
        shutil.copytree(args.data, run.data)
        bd.append_to_game_logic(run, scenario.script)
        self.user = run.user
        self.scenario = scenario

    def env(self):
        env = dict(os.environ)
        env.update({"TREBUCHET_HEADLESS": "1", "TREBUCHET_FRAMES": str(self.scenario.frames),
                    "SDL_AUDIODRIVER": "dummy", "TREBUCHET_LOG": "1",
                    "XDG_DATA_HOME": os.path.join(self.root, "home")})
        return env

    def seed(self):
        shutil.rmtree(self.user, ignore_errors=True)
        os.makedirs(self.user)
        for name, data in (("settings.lua", bd.SETTINGS), ("highscores.lua", bd.HIGHSCORES)):
            with open(os.path.join(self.user, name), "wb") as f:
                f.write(data)
        with open(os.path.join(self.user, self.scenario.file), "wb") as f:
            f.write(OLD)

    def saving(self):
        """Whether the save's temporary file is there now."""
        mark = self.scenario.file + ".tmp-"
        try:
            return any(name.startswith(mark) for name in os.listdir(self.user))
        except OSError:
            return False

    def run(self, sig, delay):
        """Runs the game; delay seconds after the anchor's log line (None:
        after the save's end, or the run's) sends sig, then waits for the end.
        Returns (output, exit code or None, begun, ended, seconds from the
        anchor to the signal or to the end): begun when the save's temporary
        was there or the save's end logged when the signal went, ended when
        the end was."""
        self.seed()
        p = subprocess.Popen([self.exe], cwd=self.root, env=self.env(), stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, preexec_fn=bd.with_signals(()))
        log = bd.Log(p)
        log.wait_for(self.scenario.anchor)
        start = time.monotonic()
        begun = ended = False
        if delay is None:
            log.wait_for(self.scenario.done or "\0")
        else:
            time.sleep(delay)
        elapsed = time.monotonic() - start
        if sig and p.poll() is None:
            # What the program did before the signal: checked first, so that
            # a save seen is one that had begun when the signal went.
            ended = bool(self.scenario.done) and log.shown(self.scenario.done)
            begun = ended or self.saving()
            p.send_signal(sig)
        code = None
        try:
            code = p.wait(bd.TIMEOUT if sig is None else bd.STOP_TIMEOUT)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
        out = log.text()
        if sig is None:
            elapsed = time.monotonic() - start
        return out.decode("utf-8", "replace"), code, begun, ended, elapsed

    def saved_file(self):
        """"old", "new" or what else the file is."""
        path = os.path.join(self.user, self.scenario.file)
        if not os.path.isfile(path):
            return "missing"
        with open(path, "rb") as f:
            if f.read() == OLD:
                return "old"
        return "new" if bd.lua_holds(NEW, path) else "neither old nor the whole new one"


def check_run(game, sig, delay, out, code, begun):
    """The problems of one stopped run, and what its file was."""
    problems = []
    if code is None:
        problems.append("no end within %d s of the signal" % bd.STOP_TIMEOUT)
    elif code != 0:
        problems.append("exit code %d" % code if code > 0 else "killed by signal %d" % -code)
    for mark in bd.SANITIZER_MARKS:
        if mark in out:
            problems.append("sanitizer report: " + mark)
    if "not saved" in out:
        problems.append("a log line with: not saved")
    found = game.saved_file()
    must_be_new = begun or game.scenario.always_new
    if found not in ("old", "new") or (must_be_new and found != "new"):
        problems.append("%s is %s%s" % (game.scenario.file, found,
                                        ", though its save had begun" if begun else ""))
    for name in ("settings.lua", "highscores.lua"):
        problems += bd.check_user_file(game.user, name, None, None)
    leftovers = [n for n in os.listdir(game.user) if ".tmp-" in n]
    if leftovers:
        problems.append("left behind: " + ", ".join(leftovers))
    return problems, found


def run_scenario(scenario, args, work):
    game = Game(args, work, scenario)
    out, code, _, _, length = game.run(signal.SIGTERM if scenario.done else None, None)
    if code != 0 or game.saved_file() != "new":
        print("%s: the run without a stop did not save (exit code %s, %s is %s; log in %s)"
              % (scenario.name, code, scenario.file, game.saved_file(), game.root))
        return False
    # From the anchor to a fifth past the save's end.
    moments = [length * 1.2 * i / (args.moments - 1) for i in range(args.moments)]
    failed = False
    during = 0
    results = []
    sigs = (signal.SIGTERM, signal.SIGINT)

    def stop_at(n, delay):
        nonlocal failed, during
        sig = sigs[n % 2]
        out, code, begun, ended, _ = game.run(sig, delay)
        problems, found = check_run(game, sig, delay, out, code, begun)
        during += begun and not ended
        results.append(delay)
        state = "during the save" if begun and not ended else \
            "after the save" if ended else "before the save" if found == "old" else "before or after the save"
        detail = "; ".join(problems) if problems else "%s, %s" % (state, found)
        print("%-28s %-7s at %5.2f s  %s  %s" % (scenario.name, signal.Signals(sig).name, delay,
                                                "failed" if problems else "passed", detail),
              flush=True)
        if problems:
            failed = True
            with open(os.path.join(game.root, "output-%d.txt" % n), "w") as f:
                f.write(out)

    for n, delay in enumerate(moments):
        stop_at(n, delay)
    # A loaded machine may have put no stop in the save: more moments
    # within the first part of the spread, where the save runs.
    n = len(moments)
    while during == 0 and n < len(moments) + EXTRA_MOMENTS:
        stop_at(n, length * (n - len(moments) + 1) / (EXTRA_MOMENTS + 1))
        n += 1
    if during == 0:
        print("%s: no stop landed while the save ran (%d moments)" % (scenario.name, n))
        failed = True
    if not failed:
        shutil.rmtree(game.root, ignore_errors=True)
    return not failed


def main():
    ap = bd.game_arguments(__doc__.splitlines()[0])
    ap.add_argument("--moments", type=int, default=12)
    args = ap.parse_args()
    if not bd.LUA:
        print("stopped_saves: lua5.1 is missing (scripts/setup installs it); the saved files "
              "cannot be checked")
        return 1
    work = bd.fresh_work(args, "stopped-saves")
    ok = True
    for scenario in SCENARIOS:
        if args.only and args.only not in scenario.name:
            continue
        ok = run_scenario(scenario, args, work) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
