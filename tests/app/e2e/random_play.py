#!/usr/bin/env python3
"""Plays the sample game with seeded random shots, on an X display with real
input events, and checks that every shot and every level ends.

    random_play.py TREBUCHET [--seed N] [--rounds R] [--level L]
                   [--aimed | --lobs] [--three-stars] [--keep]

Each round plays the three levels in turn from the title screen. Every
shot is a drag from the waiting stone to a point drawn at random around it:
any direction (away from the targets, toward them, up, down: steep lobs,
flat shots, shots into the ground) and any length from nothing to past the
longest pull. A drag must fire exactly when it goes back, away from the
targets, by DEAD_ZONE window pixels, and otherwise be cancelled as "too
short" or "not pulled back" as its length says. A shot must end (the game
logs "shot N over after K steps") within SHOT_BOUND physics steps, every
level must reach its end screen (with stars only when it is won), and
highscores.lua, read by Debian's lua5.1 after each level, must hold the
best score of the run and the number of plays. The scores per level (best
and median) are printed at the end.

A second copy of the game shares the per-user folder: started before the
rounds, it waits on its title screen (inactive, so it runs no frames) and
plays level 1 once the first copy has ended. Its save must keep the first
copy's results (highscores.lua then holds the better score of both copies,
the plays of both, the other levels as the first copy left them), and
settings.lua must count the launches and the play time of both.

For a look at what the levels give (their star limits): --level L plays
only level L in each round (Escape back to the title after its end), and
--aimed draws only pulls away from the targets, of at least a third of the
longest, and --lobs only the pulls a player aims with, back and down by 15
to 50 degrees and 70 to 100 percent of the longest (the stone flies up
toward the targets); the wins per level are printed too; --three-stars then plays each level once more with the shots of
THREE_STARS and reports what they gave. (The physics of a shot depends on
what the world went through before it, so a sequence that gives three
stars once may fall a few hundred points short another time.)

Run it under xvfb-run (CTest does); --keep leaves the work folder (the log)
in place and names it.
"""
import math
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from game_driver import Game

LEVELS = 3
SHOT_BOUND = 180        # physics steps: 6 s from the launch
MAX_PULL = 4.5 * 20     # the longest pull, in drawing units
# A field of settings.lua long enough for the engine to write the file in
# parts (functions called in place), which each save then reads back.
NOTES = 70000
DEAD_ZONE = 10          # window pixels a pull must go back to be a shot
# Per level, shots that took every lantern with three stars when played
# from a freshly started game (level 2's now give two: its three stars take
# more than these two shots bring down): (degrees above the horizon, pull
# in world units).
THREE_STARS = {1: [(40, 3.8), (35, 3.8)], 2: [(20, 4), (25, 4.5)], 3: [(35, 4.5)]}


def fail(message):
    sys.exit("random_play: " + message)


def saved(user, file, expression):
    """What expression gives, as lua5.1 reads it, in the per-user file."""
    out = subprocess.run(["lua5.1", "-e", 'dofile("%s") io.write(%s)'
                          % (os.path.join(user, file), expression)], capture_output=True, text=True)
    if out.returncode != 0:
        fail("%s: %s" % (file, out.stderr.strip()))
    return out.stdout


def saved_result(user, level):
    """Score, stars and plays of highscores.lua's entry for level, as lua5.1
    reads them."""
    text = saved(user, "highscores.lua", '%s.score, " ", %s.stars, " ", %s.plays' % ((level,) * 3))
    m = re.fullmatch(r"(\d+) (\d) (\d+)", text)
    if not m:
        fail("highscores.lua gives %r for %s" % (text, level))
    return int(m.group(1)), int(m.group(2)), int(m.group(3))


def saved_counters(user):
    """The launches and the play time settings.lua counts."""
    launches, playtime = saved(user, "settings.lua", 'launches, " ", playtime').split()
    return int(launches), float(playtime)


class RandomPlayer:
    def __init__(self, game, rnd, user, aimed):
        self.game = game
        self.aimed = aimed  # None, "--aimed" or "--lobs"
        self.rnd = rnd
        self.user = user
        self.scale = 1.0
        self.size = (800, 600)
        self.shots = 0
        self.longest = 0
        self.scores = {n: [] for n in range(1, LEVELS + 1)}
        self.stars = {n: [] for n in range(1, LEVELS + 1)}
        self.wins = {n: 0 for n in range(1, LEVELS + 1)}

    def pull_end(self, stone):
        """A point around the stone: any direction, any length up to past
        the longest pull, inside the window."""
        if self.aimed == "--lobs":
            angle = math.pi - math.radians(self.rnd.uniform(15, 50))
            length = self.rnd.uniform(0.7, 1.0) * MAX_PULL * self.scale
        elif self.aimed:
            angle = self.rnd.uniform(0.5 * math.pi, 1.5 * math.pi)
            length = self.rnd.uniform(0.35, 1.1) * MAX_PULL * self.scale
        else:
            angle = self.rnd.uniform(0, 2 * math.pi)
            length = self.rnd.uniform(0, 1.3) * MAX_PULL * self.scale
        x = stone[0] + length * math.cos(angle)
        y = stone[1] + length * math.sin(angle)
        return (int(min(self.size[0] - 3, max(2, x))), int(min(self.size[1] - 3, max(2, y))))

    def expected(self, stone, end):
        """What a drag from the stone to end must do: "shot", "too short" or
        "not pulled back"; None when it is within a pixel of a limit. The
        pull is held at the longest, and at none toward the targets."""
        dx, dy = end[0] - stone[0], end[1] - stone[1]
        back, length = max(0, -dx), math.hypot(max(0, -dx), dy)
        longest = MAX_PULL * self.scale
        if length > longest:
            back, length = back * longest / length, longest
        if abs(length - DEAD_ZONE) < 1.5 or abs(back - DEAD_ZONE) < 1.5:
            return None
        if length < DEAD_ZONE:
            return "too short"
        return "not pulled back" if back < DEAD_ZONE else "shot"

    def shoot(self, level, stone, end=None):
        """One drag, to end or a random point; returns whether it fired."""
        g = self.game
        end = end or self.pull_end(stone)
        g.drag(stone, end)
        m, _ = g.wait_for(r"sample: (shot (\d+): pull|aim cancelled, (.*))")
        want = self.expected(stone, end)
        if want not in (None, "shot" if m.group(3) is None else m.group(3)):
            fail("level %d: a drag from %s to %s: %s, not %s" % (level, stone, end, m.string[8:], want))
        if m.group(3) is not None:
            if m.group(3) not in ("too short", "not pulled back"):
                fail("level %d: a drag to %s was cancelled: %s" % (level, end, m.group(3)))
            return False
        n = m.group(2)
        self.shots += 1
        m, _ = g.wait_for(r"sample: (shot %s over after (\d+) steps|ready|level %d over)" % (n, level))
        if m.group(2) is None:
            fail("level %d: shot %s (a drag to %s) ended without its end logged" % (level, n, end))
        steps = int(m.group(2))
        self.longest = max(self.longest, steps)
        if steps > SHOT_BOUND:
            fail("level %d: shot %s (a drag to %s) took %d steps" % (level, n, end, steps))
        return True

    def play_level(self, level, shots=None):
        """Plays level to its end, with the shots given or random ones;
        returns the end's log line."""
        g = self.game
        g.wait_for(r"sample: level %d started" % level)
        shots = list(shots or [])
        while True:
            m, _ = g.wait_for(r"sample: (ready, \d+ stones left, \d+ lanterns left, score \d+, "
                              r"stone at (\d+) (\d+)|level %d over, score (\d+).*)" % level)
            if m.group(4) is not None:
                score = int(m.group(4))
                over = re.search(r"stars (\d), (won|lost)", m.group(0))
                if over.group(2) == "lost" and over.group(1) != "0":
                    fail("level %d lost with stars: %s" % (level, m.group(0)))
                stars = int(over.group(1))
                self.wins[level] += over.group(2) == "won"
                break
            stone = (int(m.group(2)), int(m.group(3)))
            if shots:
                angle, pull = shots.pop(0)
                a, length = math.radians(angle), pull * 20 * self.scale
                end = (int(stone[0] - length * math.cos(a)), int(stone[1] + length * math.sin(a)))
                if not self.shoot(level, stone, end):
                    fail("level %d: the pull %s did not fire" % (level, (angle, pull)))
                continue
            while not self.shoot(level, stone):
                pass
        self.scores[level].append(score)
        self.stars[level].append(stars)
        # The best score and the best stars, each of its own.
        if saved_result(self.user, "level%d" % level) != self.best(level):
            fail("level %d: highscores.lua holds %r (score, stars, plays); the run gave scores %r, "
                 "stars %r" % (level, saved_result(self.user, "level%d" % level), self.scores[level],
                               self.stars[level]))
        # The end screen takes clicks after a moment of play.
        g.wait_seen(r"sample: end screen takes clicks", g.last_seen(r"sample: level %d over" % level))
        return m.group(0)

    def best(self, level):
        """The best score, the best stars and the plays of level so far."""
        return (max(self.scores[level]), max(self.stars[level]), len(self.scores[level]))

    def play_round(self, only):
        g = self.game
        g.key(str(only or 1))
        for level in ([only] if only else range(1, LEVELS + 1)):
            self.play_level(level)
            if only:
                g.key("Escape")
            else:
                g.click(self.size[0] // 2, self.size[1] // 2)
        g.wait_for(r"sample: title")


def main():
    args = sys.argv[1:]
    if not args:
        fail(__doc__)
    program = os.path.abspath(args[0])
    seed = int(args[args.index("--seed") + 1]) if "--seed" in args else 1
    rounds = int(args[args.index("--rounds") + 1]) if "--rounds" in args else 3
    keep = "--keep" in args
    only = int(args[args.index("--level") + 1]) if "--level" in args else None
    aim = next((a for a in ("--aimed", "--lobs") if a in args), None)
    if not shutil.which("xdotool"):
        print("random_play: xdotool is missing (scripts/setup installs it)")
        sys.exit(77)
    work = tempfile.mkdtemp(prefix="random_play.")
    home = os.path.join(work, "home")
    user = os.path.join(home, "TrebuchetSample", "Sample")
    os.makedirs(user)
    with open(os.path.join(user, "settings.lua"), "w") as f:
        f.write("music = false\naudioEnabled = false\nnotes = {%s}\n"
                % ",".join(str(n) for n in range(1, NOTES + 1)))
    env = dict(os.environ, TREBUCHET_HEADLESS="1", TREBUCHET_FRAMES="10000000",
               SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy", XDG_DATA_HOME=home, LANG="C")
    rnd = random.Random(seed)
    second = Game("random_play (second copy)", [program], env)
    game = None
    try:
        second.wait_for(r"sample: first frame presented")
        second.find_window()
        game = Game("random_play", [program], env)
        player = RandomPlayer(game, rnd, user, aim)
        m, _ = game.wait_for(r"sample: layout (\d+) x (\d+), scale ([\d.]+)")
        player.size = (int(m.group(1)), int(m.group(2)))
        player.scale = float(m.group(3))
        game.wait_for(r"sample: first frame")
        game.find_window()
        game.focus_in()
        for _ in range(rounds):
            player.play_round(only)
        for level, shots in sorted(THREE_STARS.items()) if "--three-stars" in args else ():
            game.key(str(level))
            print("level %d, shots %s: %s" % (level, shots, player.play_level(level, shots)[8:]))
            game.key("Escape")
            game.wait_for(r"sample: title")
        game.key("Escape")
        game.ended_cleanly()
        launches, playtime = saved_counters(user)
        if launches != 1:
            fail("settings.lua counts %d launches after the first copy" % launches)

        # The second copy read the per-user files before the first saved them.
        other = RandomPlayer(second, rnd, user, aim)
        other.size, other.scale = player.size, player.scale
        other.scores = {n: list(scores) for n, scores in player.scores.items()}
        other.stars = {n: list(stars) for n, stars in player.stars.items()}
        second.focus_in()
        other.play_round(only or 1)
        for level, scores in other.scores.items():
            if scores and saved_result(user, "level%d" % level) != other.best(level):
                fail("after the second copy's level %d, highscores.lua holds %r for level %d, "
                     "not the best of %r, stars %r" % (only or 1, saved_result(user, "level%d" % level),
                                                       level, scores, other.stars[level]))
        second.key("Escape")
        second.ended_cleanly()
        both = saved_counters(user)
        # Both copies read back what the engine wrote, settings.lua in parts.
        for copy in (game, second):
            for line in copy.log:
                if "as saved now: not" in line:
                    fail("%s: %s" % (copy.name, line))
        with open(os.path.join(user, "settings.lua")) as f:
            if "(function()" not in f.read():
                fail("settings.lua was not written in parts")
        notes = saved(user, "settings.lua", "#notes, notes[%d]" % NOTES)
        if notes != "%d%d" % (NOTES, NOTES):
            fail("settings.lua's notes: %r" % notes)
        if both[0] != 2 or not both[1] > playtime:
            fail("settings.lua counts %d launches and %.1f s of play after both copies; the "
                 "first alone left %d and %.1f s" % (both + (launches, playtime)))
    finally:
        second.close(os.path.join(work, "second_log.txt"))
        if game:
            game.close(os.path.join(work, "log.txt"))
        if keep:
            print("random_play: the work folder is " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    player.scores = other.scores
    player.shots += other.shots
    player.longest = max(player.longest, other.longest)
    for level, scores in player.scores.items():
        if not scores:
            continue
        print("level %d: %d plays, best %d, median %d, scores %s"
              % (level, len(scores), max(scores), statistics.median(scores), scores))
        if aim:
            print("level %d: %d of the first copy's %d plays won"
                  % (level, player.wins[level], len(player.stars[level])))
    print("random_play: seed %d, %d shots, each over within %d steps (longest %d)"
          % (seed, player.shots, SHOT_BOUND, player.longest))


if __name__ == "__main__":
    main()
