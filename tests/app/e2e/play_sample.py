#!/usr/bin/env python3
"""Plays the sample game end to end on an X display, with real input events.

    play_sample.py TREBUCHET [--update-reference] [--keep]

For each variant (the loose data folder, then the bundle, config_bundle.lua)
it starts TREBUCHET with SDL's disk audio driver and a per-user folder of its
own, clicks the first level on the title screen, fires two scripted shots by
dragging the stone with xdotool, waits for the level to end and quits with
Escape. It checks that blocks broke and the score rose, that the run ended
with exit code 0, that highscores.lua holds the level's score and stars when
read by Debian's lua5.1, that the resting level's first frame has not
drifted from the stored reference (compare -metric AE with fuzz; the
reference is the game's own earlier output, so this guards against drift
only: the pixel checks against independent references are
SceneReadbackTest's and SampleArtReadbackTest's), and that the mixed audio is
silent before the first shot, loud right after the stone's first impact and
never at full scale (the music is switched off in the seeded settings.lua).
Both variants must end with the same score and look alike at the end of the
level.

On the way it plays what a player tries: before the first shot, a drag
past the window's bottom edge and drags during which P pauses the game or
the window loses the focus must fire nothing, and a drag toward the targets
draws no stone there and puts the stone back, as drags with no backward
part and a press beside the stone do; the paused screen says "P to
continue", still after the focus went away and came back; a pull put back
says so on the screen; every stone
waits in the launcher (the pixels there are those of the first resting
frame); the HUD's stone count drops while the stone flies, a press on the
launcher then shows "Wait for the next stone", and the lantern count shows
the lanterns left. The end screen says "All lanterns down" or "Out of
stones" as the log has it, within WON_WITHIN steps of the last lantern.
The loose variant then goes on into level 2 and fires its three stones:
the first the longest pull, which takes one of its two lanterns at most,
then two weak ones (each over within WEAK_STEPS steps); the end reads "Out
of stones" and gives no stars. It zooms in and pans up, and goes on into
level 3, which must start at zoom 1 with its stone in the launcher and not
pan up; back on the title screen at full volume the main row's - and = do
nothing and Page Up says in place of the hint that the volume is at its
highest; Page Down turns it down a step, which the settings bar shows as
-10 dB, and Page Down with the numeric pad's - in one frame steps once more
(to -20 dB), not twice; down at the lowest volume the numeric pad's - says
so. The bundle variant
starts with wrong-typed values in settings.lua, which the game drops and
saves again. Texts are read by their width: the white pixels of a line
against the width at which ImageMagick sets the same words in the face
the fonts are rendered from.

A game of its own then plays aims at 800 x 600, each from a fresh start:
releases on the window's outermost pixels fire (or are "not pulled back"
toward the targets) and one past them leave the window; a flick let go in
the frame of its last move fires that move's pull; a press with a move in
its own frame takes the stone where the button went down; on level 3 a
pull held while the wheel or Left moves the view keeps its height; and with
a click every 0.1 s from level 1's last launch on, the end screen closes
only after a second of the game's frames.

Then the game runs at 640 x 400 and 1280 x 720: the title's panels are
joined or apart, never nearly touching, its settings bar lies on the
bottom rows to the last column, its keys line and the HUD's lantern label read at
the layout's scale (1 at 640 x 400, 1.2 at 1280 x 720), and in level 1 the
stone waits where the game says,
the grass runs along the ground line across the window and the three
lanterns are in view; the numeric pad's + at full volume says so above
the launcher, a twitch of 9 pixels fires nothing, a shot is fired and
ends, and a press during it shows the notice (in Finnish at 640 x 400).
At 640 x 400, Alt+Enter switches to full screen during a pull, which the
screen says was cancelled, and back (the game lays out for each size)
before the shot. These two runs have a sound
driver that cannot open (ALSA asked for a device it has not got, the disk
driver writing into a missing folder): the game plays silently, the sound,
music and volume keys on the title screen are logged and saved, and the
log names the missing device once, with no line of ALSA's. Last, the game
runs headless for a few frames with each such driver, sound on and off in
settings.lua: it ends with 0 and the terminal shows that one notice only.

Run it under xvfb-run with a screen that holds 1280 x 720 (CTest gives it
1600 x 900); --update-reference stores the frames as
the new references (level1_ready.png, and level1_over.png for the README)
instead of comparing; --keep leaves the work folder (logs, frames, audio)
in place and names it.
"""
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from game_driver import Game

HERE = os.path.dirname(os.path.abspath(__file__))
# The game's own frame of the resting level 1, made again by
# --update-reference: a guard against drift, not a reference for what the
# frame must be (SceneReadbackTest checks the drawing against ImageMagick).
REFERENCE = os.path.join(HERE, "level1_ready.png")
RATE, FRAME_BYTES = 22050, 4          # the sample's output: 22050 Hz, stereo, 16 bit
FUZZ, MAX_DIFFERENT = "6%", 400       # pixels of 800 x 600 allowed to differ
# The face and sizes the sample's two fonts are rendered from (make_data.py).
FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
BIG, SMALL = 34, 16
# The meadow's grass and the lanterns' face (sample/make_data.py, art.py).
GRASS, LANTERN = "#5DAA3C", "#FFE27A"

# The two shots: where the drag ends, in window pixels (the stone waits at
# (120, 408) in every level at zoom 1); they take the three lanterns.
SHOTS = [(62, 457), (58, 452)]
SLING = (120, 408)
# A short pull back and up: the stone drops into the grass beside the
# launcher and rolls on, slowing; the shot is over once it creeps, within
# WEAK_STEPS physics steps (it rolls for about 150, then 40 still ones).
WEAK_SHOT = (96, 396)
WEAK_STEPS = 165
# The longest pull at 25 degrees: on level 2 it takes one lantern at most.
STRONG_SHOT = (38, 446)
CONTINUE = (400, 300)
# Pulled toward the targets: held at no pull sideways.
FORWARD = (SLING[0] + 80, SLING[1])
# Pulls with no backward part, toward the targets and upward, and straight
# up: the stone goes back. A press 40 pixels beside the stone and let go
# there: too short.
NOT_BACK = [(SLING[0] + 30, SLING[1] - 60), (SLING[0], SLING[1] - 70)]
BESIDE = (SLING[0] - 40, SLING[1] + 10)
# Parts of the window (x, y, width, height): the middle of the waiting
# stone, drawn over the launcher, where a stone pulled forward would be
# drawn, the HUD's stone count, its lantern label and count, the end
# screen's first line and the paused screen's second.
STONE = (SLING[0] - 6, SLING[1] - 6, 12, 12)
AHEAD = (FORWARD[0] - 8, FORWARD[1] - 8, 16, 16)
COUNT = (96, 62, 40, 24)
LANTERNS_LABEL = (146, 62, 90, 24)
LANTERNS = (240, 62, 46, 24)
OVER_LINE = (210, 176, 380, 46)
PAUSED_HINT = (250, 312, 300, 26)
LANTERNS_TEXT = {"en": "Lanterns", "fi": "Lyhtyjä"}
WAIT_TEXT = {"en": "Wait for the next stone", "fi": "Odota seuraavaa kiveä"}
PULL_BACK_TEXT = "Pull the stone back to shoot"
RESIZED_TEXT = {"en": "Aim cancelled: the window changed size",
                "fi": "Tähtäys peruttiin: ikkunan koko muuttui"}
VOLUME_MAX_TEXT = {"en": "The volume is at its highest", "fi": "Voimakkuus on suurimmillaan"}
KEYS_TEXT = "L language   S sound   M music   + - PgUp PgDn volume   Esc quits"
MISSED_TEXT = "Press on the stone to aim (H shows it)"
# Where the notice above the waiting stone is drawn (x, y, width, height).
NOTICE = (0, SLING[1] - 84, 280, 28)
WON_WITHIN = 30    # physics steps (1 s of play) from the last lantern's break to the end
END_TAKES_CLICKS = r"sample: end screen takes clicks"  # a moment of play after the end
# An earlier play of level 1 that was lost with more points than the
# scripted shots give: its score stays the best, the win's stars join it.
EARLIER = 9000
# Level 3: a shot that takes every lantern while the collapse goes on
# behind the end screen (the score shown and saved is the one at the end);
# then, played again, the shot after which the large boulder creeps off its
# slab and rolls: over within SHOT_BOUND steps (6 s) all the same (and the
# top lantern often falls toward the level's right side).
LEVEL3_WIN = (42, 463)
LEVEL3_CREEP = (79, 477)
LEVEL3_WAITS = (0, 4.5, 5, 5.5)  # seconds from the rest to the shot, a play each
SHOT_BOUND = 180
# Releases at the 800 x 600 window's outermost pixels and one past them
# (bare Xvfb puts the window at the screen's top left, so its first column
# and row are the screen's edge, where the pointer stops), from the stone:
# what the log says. The last column is inside, toward the targets.
EDGE_RELEASES = [
    ((0, 450), "shot"),
    ((60, 599), "shot"),
    ((799, 500), "not pulled back"),
    ((800, 500), "the pointer left the window"),
    ((60, 600), "the pointer left the window"),
]
# Flicks: moves 50 ms apart, then the last move and the release in one
# xdotool call, in one frame: the shot takes the last move's pull.
FLICKS = [[(100, 420), (80, 432), (60, 443), (50, 449)]]
# Presses on the stone with a move in the press's frame (one xdotool
# call), then a slow drag: the pull from where the button went down, also
# after a first move beyond the 60 pixels about the stone that take it.
PRESS_MOVES = [((105, 417), (50, 450)), ((40, 450), (50, 450))]
# Level 3: the view moved during a pull to (60, 440), by two notches of the
# wheel out (the view's clamp moves it under the pointer) or by Left, then
# a move of 5 pixels left: the pull stays as held, 3.0 -1.6, and grows by
# the move, 5 pixels at a scale between the widest (0.5) and 1.
VIEW_MOVES = [("wheel", 3.25, 3.5), ("Left", 3.25, 3.25)]
HELD = (60, 440)
OVER_WAIT = 1.0  # seconds the end screen shows before a press moves on
# The end screen's score and the HUD's (x, y, width, height).
OVER_SCORE = (320, 306, 160, 48)
BONUS_LINE = (240, 278, 320, 24)
HUD_SCORE = (180, 36, 106, 24)


def fail(message):
    sys.exit("play_sample: " + message)


def audio_peak(path, start, end):
    """The largest sample magnitude of the raw audio between two byte offsets."""
    with open(path, "rb") as f:
        f.seek(start - start % FRAME_BYTES)
        data = f.read(max(0, end - start))
    data = data[:len(data) - len(data) % 2]
    samples = struct.unpack("<%dh" % (len(data) // 2), data)
    return max((abs(s) for s in samples), default=0)


def different_pixels(a, b):
    out = subprocess.run(["compare", "-metric", "AE", "-fuzz", FUZZ, a, b, "null:"],
                         capture_output=True, text=True)
    try:
        return int(float(out.stderr.split()[0]))
    except (IndexError, ValueError):
        fail("compare failed: " + out.stderr)


def full_scale_samples(path):
    """How many samples of the raw audio are at full scale (clipped)."""
    stats = subprocess.run(["sox", "-t", "raw", "-r", str(RATE), "-e", "signed", "-b", "16",
                            "-c", "2", path, "-n", "stats"], capture_output=True, text=True)
    m = re.search(r"^Pk lev dB\s+(\S+)", stats.stderr, re.M)
    if not m:
        fail("sox stats failed: " + stats.stderr)
    with open(path, "rb") as f:
        data = f.read()
    data = data[:len(data) - len(data) % 2]
    samples = struct.unpack("<%dh" % (len(data) // 2), data)
    return sum(1 for v in samples if v >= 32767 or v <= -32767), float(m.group(1))


def crop(path, box, out):
    x, y, w, h = box
    subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", out],
                   check=True)
    return out


def same_part(a, b, box, work, limit=4):
    """Whether the part box of two frames is alike (at most limit pixels differ)."""
    return different_pixels(crop(a, box, os.path.join(work, "part_a.png")),
                            crop(b, box, os.path.join(work, "part_b.png"))) <= limit


def magick(*args):
    return subprocess.run(["convert"] + list(args), capture_output=True, text=True,
                          check=True).stdout


def text_width(frame, box, work):
    """How wide the white text in the part box of a frame is."""
    part = crop(frame, box, os.path.join(work, "text.png"))
    return int(magick(part, "-fuzz", "15%", "-fill", "black", "+opaque", "white", "-trim",
                      "-format", "%w", "info:"))


def set_width(text, size):
    """How wide ImageMagick sets text in the fonts' face at size points."""
    return int(magick("-background", "black", "-fill", "white", "-font", FONT_FILE,
                      "-pointsize", str(size), "label:" + text, "-trim", "-format", "%w", "info:"))


def reads(frame, box, text, size, work, other=None):
    """Fails unless the part box of frame holds a line as wide as text is
    set (within 4% and 4 pixels), and, given other, not one as wide as that."""
    drawn, want = text_width(frame, box, work), set_width(text, size)
    if abs(drawn - want) > 4 + want // 25:
        fail("%s: a line %d pixels wide where %r takes %d" % (frame, drawn, text, want))
    if other and abs(drawn - set_width(other, size)) <= 4:
        fail("%s: the line could be %r as well as %r" % (frame, other, text))


def colour_pixels(frame, colour):
    """How many pixels of frame have the colour (within 4%)."""
    return int(float(magick(frame, "-alpha", "off", "-fuzz", "4%", "-fill", "black", "+opaque", colour,
                            "-fill", "white", "-opaque", colour, "-colorspace", "gray",
                            "-format", "%[fx:mean*w*h]", "info:")))


def lantern_faces(frame):
    """How many lanterns' faces (patches of their colour, 20 pixels or more)
    frame shows."""
    out = magick(frame, "-alpha", "off", "-fuzz", "4%", "-fill", "black", "+opaque", LANTERN,
                 "-fill", "white", "-opaque", LANTERN, "-define", "connected-components:verbose=true",
                 "-connected-components", "8", "null:")
    return len([l for l in out.splitlines()
                if l.strip().endswith("srgb(255,255,255)") and int(l.split()[3]) >= 20])


def seamless_ground(frame, ground, scale, work):
    """Fails unless the ground below the grass strip (from 25 drawing units
    under the ground line down) is one colour: no seam between the strip
    and the ground below it."""
    width, height = (int(v) for v in magick(frame, "-format", "%w %h", "info:").split())
    top = ground + int(math.ceil(25 * scale))
    part = crop(frame, (0, top, width, height - top), os.path.join(work, "ground.png"))
    colours = int(magick(part, "-format", "%k", "info:"))
    if colours != 1:
        fail("%s: the ground below row %d has %d colours" % (frame, top, colours))


def over_text(outcome):
    return {"won": "All lanterns down", "lost": "Out of stones"}[outcome]


class Player:
    """One variant's run: the game, its frames and what it logged so far."""

    def __init__(self, game, work):
        self.game = game
        self.work = work
        self.frames = 0
        self.first_ready = None

    def frame(self, name, settle):
        self.frames += 1
        path = os.path.join(self.work, "%02d_%s.png" % (self.frames, name))
        self.game.screenshot(path, settle)
        return path

    def shots_logged(self):
        return [l for l in self.game.log if re.search(r"sample: shot \d+:", l)]

    def stone_in_launcher(self, frame, when):
        if not same_part(self.first_ready, frame, STONE, self.work):
            fail("%s the stone is not in the launcher (see %s)" % (when, frame))

    def hold_up(self, seconds, name):
        """Holds the Up key for a while; the frame after it."""
        g = self.game
        g.xdo("keydown", "--window", g.window, "Up")
        time.sleep(seconds)
        g.xdo("keyup", "--window", g.window, "Up")
        return self.frame(name, 0.3)

    def not_a_shot(self, start, end, why):
        """A drag from start to end fires nothing: the aim is cancelled, why."""
        g = self.game
        g.drag(start, end)
        m, _ = g.wait_for(r"sample: (aim cancelled, (.*)|shot \d+:.*)")
        if m.group(2) != why:
            fail("a drag from %s to %s: %r, not cancelled as %s" % (start, end, m.group(1), why))
        g.move(360, 200)
        time.sleep(0.2)

    def wait_notice(self, stone, language, ui=1.0):
        """A press on the launcher while the stone is out is ignored, and a
        notice above the launcher says so (drawn at the panels' scale ui)."""
        g = self.game
        since = len(g.log)
        g.click(*stone)
        g.wait_seen(r"sample: press ignored, waiting for the next stone", since)
        self.reads_notice(WAIT_TEXT[language], stone, ui)

    def reads_notice(self, text, stone, ui=1.0):
        """The notice above the launcher at stone reads text."""
        frame = self.frame("notice", 0.1)
        want = set_width(text, SMALL * ui)
        width = int(magick(frame, "-format", "%w", "info:"))
        half = want / 2 + 10 * ui
        x = max(half, min(width - half, stone[0]))
        y = stone[1] - 70 * ui
        reads(frame, (int(x - want / 2 - 6 * ui), int(y - 12 * ui), int(want + 12 * ui), int(24 * ui)),
              text, SMALL * ui, self.work)

    def cancelled_aims(self):
        """A drag past the window's bottom edge, a drag during which P
        pauses the game and one during which the window loses the focus:
        none fires, and the stone stays in the launcher."""
        g = self.game
        g.move(*SLING)
        g.xdo("mousedown", 1)
        time.sleep(0.15)
        for y in (430, 500, 560, 590, 640, 700):
            g.move(SLING[0] - 20, y)
        time.sleep(0.2)
        g.wait_for(r"sample: aim cancelled, the pointer left the window")
        g.xdo("mouseup", 1)
        g.move(300, 300)
        time.sleep(0.5)

        g.move(*SLING)
        g.xdo("mousedown", 1)
        time.sleep(0.15)
        for k in range(1, 4):
            g.move(SLING[0] - 25 * k, SLING[1] + 12 * k)
        g.key("p")
        g.wait_for(r"sample: aim cancelled, paused")
        g.wait_for(r"sample: pause on")
        g.xdo("mouseup", 1)
        g.move(360, 200)
        # Another window takes the focus and gives it back: the pause made
        # with P stays until P.
        g.focus_out()
        g.wait_for(r"sample: paused")
        g.focus_in()
        g.wait_for(r"sample: resumed")
        paused = self.frame("paused", 0.3)
        reads(paused, PAUSED_HINT, "P to continue", SMALL, self.work)
        g.key("p")
        m, _ = g.wait_for(r"sample: pause (on|off)")
        if m.group(1) != "off":
            fail("P after the focus came back paused the game again: the pause had ended")
        time.sleep(0.5)

        g.move(*SLING)
        g.xdo("mousedown", 1)
        time.sleep(0.15)
        g.move(SLING[0] - 40, SLING[1] + 20)
        g.focus_out()
        g.wait_for(r"sample: aim cancelled, paused")
        g.xdo("mouseup", 1)
        g.move(360, 200)
        g.focus_in()
        g.wait_for(r"sample: resumed")
        time.sleep(0.5)

        g.move(*SLING)
        g.xdo("mousedown", 1)
        time.sleep(0.15)
        for k in range(1, 5):
            g.move(SLING[0] + (FORWARD[0] - SLING[0]) * k // 4, SLING[1])
        forward = self.frame("pulled_forward", 0.3)
        if not same_part(self.first_ready, forward, AHEAD, self.work):
            fail("a pull toward the targets drew the stone there (see %s)" % forward)
        g.xdo("mouseup", 1)
        g.wait_for(r"sample: aim cancelled, too short")
        # An aim that begins while the notice is up takes it away.
        g.move(*SLING)
        g.xdo("mousedown", 1)
        g.move(SLING[0] - 40, SLING[1])
        aiming = self.frame("aiming_after_notice", 0.1)
        if not same_part(self.first_ready, aiming, NOTICE, self.work, limit=40):
            fail("the notice of the cancelled pull stayed up during the next aim (see %s)" % aiming)
        g.move(*SLING)
        time.sleep(0.1)
        g.xdo("mouseup", 1)
        g.wait_for(r"sample: aim cancelled, too short")
        g.move(360, 200)
        # The screen says why nothing flew.
        self.reads_notice(PULL_BACK_TEXT, SLING)
        time.sleep(0.3)
        for end in NOT_BACK:
            self.not_a_shot(SLING, end, "not pulled back")
        self.not_a_shot(BESIDE, BESIDE, "too short")
        if self.shots_logged():
            fail("a cancelled aim fired: " + self.shots_logged()[0])
        self.stone_in_launcher(self.frame("cancelled", 0.3), "after the cancelled aims")
        self.moved_view()

    def moved_view(self):
        """The view moved with Left: a press where the stone was misses it
        and says so; H brings back the home view, with the stone in the
        launcher."""
        g = self.game
        g.xdo("keydown", "--window", g.window, "Left")
        time.sleep(1.5)
        g.xdo("keyup", "--window", g.window, "Left")
        since = len(g.log)
        g.click(*SLING)
        m = g.wait_seen(r"sample: press missed the stone, (-?\d+) (-?\d+) from it", since)
        # Above the launcher, where the view has moved it.
        self.reads_notice(MISSED_TEXT, (SLING[0] - int(m.group(1)), SLING[1] - int(m.group(2))))
        g.key("h")
        g.wait_for(r"sample: home view")
        g.move(360, 200)
        self.stone_in_launcher(self.frame("home", 0.5), "after H")

    def shoot(self, n, end, before, count_check, flick=False):
        """Fires shot n by a drag to end; with count_check the HUD's count
        must have dropped in a frame taken during the flight. With flick the
        pointer goes back onto the stone as the button goes up (one xdotool
        call, so one frame): the shot takes the pull held before."""
        g = self.game
        g.drag(SLING, end, ("mousemove", "--window", g.window) + SLING if flick else ())
        m, at = g.wait_for(r"sample: (shot (\d+): pull (-?[\d.]+) (-?[\d.]+)|aim cancelled, .*)")
        if m.group(2) is None:
            fail("the drag to %s for shot %d: %s" % (end, n, m.group(1)))
        if int(m.group(2)) != n:
            fail("the shot is number %s, not %d" % (m.group(2), n))
        held = ((SLING[0] - end[0]) / 20.0, (SLING[1] - end[1]) / 20.0)
        if flick and max(abs(float(m.group(3)) - held[0]), abs(float(m.group(4)) - held[1])) > 0.06:
            fail("a release with the pointer moving on: %s, not the pull held, %.2f %.2f"
                 % (m.group(1), held[0], held[1]))
        # A frame after the launch presented: a slow build or a loaded
        # machine takes a while, so frames are taken until one shows the
        # count dropped, or the shot is over without one.
        flying, launched = None, g.last_seen(r"sample: shot %d:" % n)
        while count_check:
            over = any(re.search(r"sample: shot %d over" % n, l) for l in g.log[launched:])
            flying = self.frame("flying", 0.3)
            if not same_part(before, flying, COUNT, self.work, limit=0):
                break
            if over or g.proc.poll() is not None:
                fail("the stone count did not drop at the launch of shot %d (see %s)" % (n, flying))
        if flying and n == 1:
            self.wait_notice(SLING, "en")
        return at, flying


def play(program, config, work, update, whole):
    """One variant; whole goes on into levels 2 and 3."""
    home = os.path.join(work, "home")
    user = os.path.join(home, "TrebuchetSample", "Sample")
    os.makedirs(user)
    with open(os.path.join(user, "settings.lua"), "w") as f:
        f.write("music = false\n")
        if not whole:
            f.write('launches = "x"\nvolume = "loud"\nplaytime = {}\n')
    with open(os.path.join(user, "highscores.lua"), "w") as f:
        f.write("level1 = {score = %d, stars = 0, plays = 1}\n" % EARLIER)
    env = dict(os.environ, TREBUCHET_HEADLESS="1", TREBUCHET_FRAMES="100000",
               SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="disk",
               SDL_DISKAUDIOFILE=os.path.join(work, "audio.raw"), XDG_DATA_HOME=home, LANG="C")
    audio = env["SDL_DISKAUDIOFILE"]
    game = Game("play_sample", [program] + ([config] if config else []), env,
                probe=lambda line: os.path.getsize(audio) if os.path.exists(audio) else 0)
    player = Player(game, work)
    try:
        game.wait_for(r"sample: first frame")
        game.find_window()
        # The window holds the focus: leaving it with the pointer does not
        # deactivate it.
        game.focus_in()
        game.click(400, 230)
        game.wait_for(r"sample: level 1 started")
        _, quiet_from = game.wait_for(r"sample: ready, 2 stones left, 3 lanterns left, score 0")
        ready = player.frame("ready", 0.7)
        player.first_ready = ready
        reads(ready, LANTERNS_LABEL, "Lanterns", SMALL, work)
        seamless_ground(ready, 500, 1.0, work)
        player.cancelled_aims()

        broken, impact_at, quiet_to, last = 0, None, None, ""
        before = ready
        for n, end in enumerate(SHOTS, 1):
            if last == "level 1 over":
                break
            if n > 1:
                before = player.frame("ready", 0.7)
                player.stone_in_launcher(before, "before shot %d" % n)
            at, flying = player.shoot(n, end, before, True, flick=n == 1)
            quiet_to = quiet_to or at
            while True:
                m, at = game.wait_for(r"sample: (stone hit|broke|ready|level 1 over)")
                last = m.group(1)
                if last == "stone hit" and impact_at is None:
                    impact_at = at
                elif last == "broke":
                    broken += 1
                elif last != "stone hit":
                    break
        over = None
        if last == "level 1 over":
            over = re.search(r"level 1 over, score (\d+), stars (\d), (won|lost)",
                             [l for l in game.log if "level 1 over" in l][-1])
        if not over:
            fail("the level did not end after %d shots" % len(SHOTS))
        score, stars, outcome = int(over.group(1)), int(over.group(2)), over.group(3)
        won_in(game, 1, outcome)
        game.wait_seen(END_TAKES_CLICKS, game.last_seen(r"sample: level 1 over"))
        end = player.frame("over", 2.5)  # the last particles gone, the stars shown
        if not same_part(flying, end, COUNT, work, limit=0):
            fail("the stone count changed after the last launch (see %s)" % flying)
        reads(end, OVER_LINE, over_text(outcome), BIG, work,
              other=over_text("lost" if outcome == "won" else "won"))
        lanterns_left = int(re.findall(r"(\d+) lanterns left", "\n".join(game.log))[-1])
        left_after = 0 if outcome == "won" else lanterns_left
        if same_part(ready, end, LANTERNS, work, limit=0) != (left_after == 3):
            fail("the lantern count shows %s of 3 lanterns left when %d are (see %s)"
                 % ("all" if left_after != 3 else "fewer", left_after, end))
        if whole:
            zoomed_level_2(player)
        game.key_until("Escape", r"sample: title")
        if whole:
            volume_keys(player)
        game.key("Escape")
        game.ended_cleanly()
    finally:
        game.close(os.path.join(work, "log.txt"))

    if broken == 0 or score <= 0 or impact_at is None:
        fail("no damage: %d blocks broke, score %d" % (broken, score))
    # The better score (the earlier lost play's) and the better stars (this
    # play's), each of its own.
    lua = subprocess.run(["lua5.1", "-e", 'dofile("%s") io.write(level1.score, " ", level1.stars, " ",'
                          ' level1.plays)' % os.path.join(user, "highscores.lua")],
                         capture_output=True, text=True)
    if lua.stdout != "%d %d 2" % (max(score, EARLIER), stars):
        fail("highscores.lua gives %r after a play of score %d, stars %d and an earlier one of "
             "score %d, stars 0 %s" % (lua.stdout, score, stars, EARLIER, lua.stderr))
    saved = subprocess.run(["lua5.1", "-e", 'dofile("%s") io.write(tostring(music), " ", launches,'
                            ' " ", type(volume) == "number" and string.format("%%.2f", volume)'
                            ' or type(volume), " ", type(playtime))'
                            % os.path.join(user, "settings.lua")], capture_output=True, text=True)
    # The loose variant turned the volume down to the lowest; the bundle variant's
    # wrong-typed launches, volume and playtime were dropped.
    expected = "false 1 0.00 number" if whole else "false 1 nil number"
    if saved.stdout != expected:
        fail("settings.lua gives %r, not %r" % (saved.stdout, expected))
    if not whole:
        for name in ("launches", "volume", "playtime"):
            if "sample: settings.lua: %s ignored" % name not in game.log:
                fail("the bundle variant's settings.lua %s was not dropped" % name)

    silence = audio_peak(audio, quiet_from, quiet_to)
    loud = audio_peak(audio, impact_at, impact_at + RATE * FRAME_BYTES)
    if silence > 64 or loud < 2000:
        fail("audio: peak %d before the shot, %d after the impact" % (silence, loud))
    clipped, peak_db = full_scale_samples(audio)
    if clipped:
        fail("audio: %d samples at full scale" % clipped)

    if update:
        shutil.copy(ready, REFERENCE)
    else:
        n = different_pixels(REFERENCE, ready)
        if n > MAX_DIFFERENT:
            shutil.copy(ready, os.path.join(os.getcwd(), "play_sample_ready.png"))
            fail("the resting level differs from the reference in %d pixels" % n)
    return score, stars, end, "%d broke, audio peak %d/%d, highest %.1f dBFS" % (
        broken, silence, loud, peak_db)


def won_in(game, level, outcome):
    """A level won ends promptly: its end within WON_WITHIN physics steps of
    the last lantern's break (steps, not seconds: a loaded machine draws
    fewer frames a second)."""
    if outcome != "won":
        return
    m = game.wait_seen(r"sample: won (\d+) steps after the last lantern",
                       game.last_seen(r"sample: broke lantern"))
    if int(m.group(1)) > WON_WITHIN:
        fail("level %d: the end came %s steps after the last lantern broke" % (level, m.group(1)))


def zoomed_level_2(player):
    """From level 1's end into level 2, zoomed in with the wheel; its three
    stones each wait in the launcher; then into level 3 at zoom 1."""
    g = player.game
    g.wait_seen(END_TAKES_CLICKS, g.last_seen(r"sample: level 1 over"))
    g.click(*CONTINUE)
    g.wait_for(r"sample: level 2 started")
    for n, end in enumerate((STRONG_SHOT, WEAK_SHOT, WEAK_SHOT), 1):
        m, _ = g.wait_for(r"sample: (ready, %d stones left|level 2 over.*)" % (4 - n))
        if m.group(1).startswith("level"):
            fail("one good shot ended level 2: " + m.group(1))
        frame = player.frame("level2_ready", 0.3)
        player.stone_in_launcher(frame, "level 2 before shot %d" % n)
        player.shoot(n, end, frame, False)
        m, _ = g.wait_for(r"sample: shot %d over after (\d+) steps" % n)
        if end == WEAK_SHOT and int(m.group(1)) > WEAK_STEPS:
            fail("level 2: the weak shot %d was over after %s steps" % (n, m.group(1)))
    # A lost level gives no stars, whatever its score.
    g.wait_for(r"sample: level 2 over, score \d+, stars 0, lost")
    over = player.frame("level2_over", 1.0)
    reads(over, OVER_LINE, over_text("lost"), BIG, player.work, other=over_text("won"))
    g.move(600, 300)
    for _ in range(4):
        g.xdo("click", 4)  # the wheel: zooms in
        time.sleep(0.1)
    zoomed = player.frame("level2_zoomed", 1.0)
    if different_pixels(over, zoomed) < 20000:
        fail("the wheel did not zoom level 2 (see %s)" % zoomed)
    # Zoomed in, the level's top is above the view: Up moves it.
    high = player.hold_up(1.0, "level2_up")
    if different_pixels(zoomed, high) < 20000:
        fail("Up did not move the zoomed view (see %s)" % high)
    g.wait_seen(END_TAKES_CLICKS, g.last_seen(r"sample: level 2 over"))
    g.click(*CONTINUE)
    g.wait_for(r"sample: level 3 started")
    g.wait_for(r"sample: ready, 3 stones left")
    ready = player.frame("level3_ready", 0.3)
    player.stone_in_launcher(ready, "level 3 (after a zoomed level 2)")
    # The whole level in view: Up shows no more sky.
    up = player.hold_up(1.5, "level3_up")
    if different_pixels(ready, up) > MAX_DIFFERENT:
        fail("Up moved the view past the level's top (see %s)" % up)
    zoomed_out(player, ready)


def zoomed_out(player, ready):
    """Level 3 zoomed out a notch at a time: three notches (to about 0.57)
    and one more (the widest, 0.5), each time moved to either side with the
    arrow keys, its three lanterns, the one on the right tower too, stay in
    view. H brings back the home view."""
    g = player.game
    g.move(100, 300)
    for notches in (3, 1):
        for _ in range(notches):
            g.xdo("click", 5)  # the wheel: zooms out
            time.sleep(0.8)    # the zoom eases for half a second
        for key in ("Left", "Right"):
            g.xdo("keydown", "--window", g.window, key)
            time.sleep(2.0)
            g.xdo("keyup", "--window", g.window, key)
            out = player.frame("level3_out_%d_%s" % (notches, key.lower()), 0.3)
            if lantern_faces(out) != 3:
                fail("level 3 zoomed out and moved with %s: %d lanterns in view, not 3 (see %s)"
                     % (key, lantern_faces(out), out))
    g.key("h")
    g.wait_for(r"sample: home view")
    home = player.frame("level3_home", 0.5)
    if different_pixels(ready, home) > MAX_DIFFERENT:
        fail("H did not bring back level 3's home view (see %s)" % home)


def white(frame, box, work, name):
    """The part box of frame with all but its white pixels (the text) black."""
    part = crop(frame, box, os.path.join(work, name + "_part.png"))
    out = os.path.join(work, name + "_white.png")
    magick(part, "-fuzz", "15%", "-fill", "black", "+opaque", "white", out)
    return out


def level_3(program, work):
    """Level 3 at once (TREBUCHET_LEVEL=3), won by one shot while its
    collapse goes on: the end screen's score and the HUD's stay as they were
    at the end, which the log gives, and highscores.lua holds it; then from
    the title again, the shot after which the large boulder creeps and
    rolls is over within SHOT_BOUND steps."""
    folder = os.path.join(work, "level3")
    home = os.path.join(folder, "home")
    user = os.path.join(home, "TrebuchetSample", "Sample")
    os.makedirs(user)
    with open(os.path.join(user, "settings.lua"), "w") as f:
        f.write("music = false\n")
    env = dict(os.environ, TREBUCHET_HEADLESS="1", TREBUCHET_FRAMES="100000", SDL_VIDEODRIVER="x11",
               SDL_AUDIODRIVER="dummy", XDG_DATA_HOME=home, LANG="C", TREBUCHET_LEVEL="3")
    g = Game("play_sample level 3", [program], env)
    player = Player(g, folder)
    try:
        g.wait_for(r"sample: ready, 3 stones left")
        g.find_window()
        g.focus_in()
        score = level_3_shots(player)
        g.key_until("Escape", r"sample: title")
        g.key("Escape")
        g.ended_cleanly()
    finally:
        g.close(os.path.join(folder, "log.txt"))
    lua = subprocess.run(["lua5.1", "-e", 'dofile("%s") io.write(level3.score)'
                          % os.path.join(user, "highscores.lua")], capture_output=True, text=True)
    if lua.stdout != str(score):
        fail("highscores.lua gives %r for level 3, whose end said %d" % (lua.stdout, score))
    print("play_sample: level 3 ended at %d and kept it" % score)


def level_3_shots(player):
    """The two level 3 shots of level_3; returns the end's score."""
    g = player.game
    player.shoot(1, LEVEL3_WIN, None, False)
    m, _ = g.wait_for(r"sample: level 3 over, score (\d+), stars (\d), (won|lost)")
    if m.group(3) != "won":
        fail("level 3: the shot to %s did not take every lantern: %s" % (LEVEL3_WIN, m.group(0)))
    # The collapse breaks more behind the end screen within 4 s.
    first = player.frame("level3_over", 0.5)
    # The two stones left over are shown with what they added.
    reads(first, BONUS_LINE, "Stones left 2: +4000", SMALL, player.work)
    last = player.frame("level3_over_later", 5.5)
    for box, name in ((OVER_SCORE, "end screen"), (HUD_SCORE, "HUD")):
        a = white(first, box, player.work, "first")
        b = white(last, box, player.work, "last")
        if different_pixels(a, b) > 0:
            fail("level 3: the %s's score changed after the end (%s, see %s and %s)"
                 % (name, m.group(0), first, last))
    # The world settles on after the level's rest: the shot's collapse
    # differs with the wait before it.
    for wait in LEVEL3_WAITS:
        g.key("Escape")
        g.wait_for(r"sample: title")
        g.key("3")
        g.wait_for(r"sample: ready, 3 stones left")
        time.sleep(wait)
        player.shoot(1, LEVEL3_CREEP, None, False)
        steps, _ = g.wait_for(r"sample: shot 1 over after (\d+) steps")
        if int(steps.group(1)) > SHOT_BOUND:
            fail("level 3: the shot to %s was over after %s steps" % (LEVEL3_CREEP, steps.group(1)))
        lanterns_in_view(player)
    return int(m.group(1))


def lanterns_in_view(player):
    """After the shot to LEVEL3_CREEP the top lantern often fell beyond the
    level's right side: every lantern the game still counts must be in view
    (its face on the screen); one that left counts as down."""
    g = player.game
    m, _ = g.wait_for(r"sample: (ready, 2 stones left, (\d) lanterns left|level 3 over.*)")
    if m.group(2) is None:
        return
    frame = player.frame("level3_lanterns", 0.3)
    if lantern_faces(frame) < int(m.group(2)):
        fail("level 3: %s lanterns counted, %d in view (see %s)"
             % (m.group(2), lantern_faces(frame), frame))


def pulled(m):
    """The pull of a log line "shot N: pull X Y", or fails with what the
    line says instead."""
    if not m.group(0).startswith("sample: shot"):
        fail("a shot expected: " + m.group(0))
    return float(m.group(2)), float(m.group(3))


SHOT_OR_NOT = r"sample: (shot \d+: pull (-?[\d.]+) (-?[\d.]+).*|aim cancelled, (.*)|press missed.*)"


class Aims:
    """Aims of level 1 and 3 played from a fresh start each (Escape, the
    level's key), in a game of its own."""

    def __init__(self, game):
        self.game = game

    def restart(self, level):
        g = self.game
        g.key_until("Escape", r"sample: title")
        g.key_until(str(level), r"sample: ready, \d stones left")
        g.move(*SLING)
        self.seen()

    def seen(self):
        """Waits for a frame that has seen the input sent so far: Page Up
        at full volume only says so."""
        self.game.key_until("Prior", r"sample: volume 0 dB, already the highest")

    def steps(self, start, end):
        g = self.game
        for k in range(1, 6):
            g.move(start[0] + (end[0] - start[0]) * k // 5, start[1] + (end[1] - start[1]) * k // 5)

    def edges(self):
        for end, want in EDGE_RELEASES:
            self.restart(1)
            g = self.game
            g.xdo("mousedown", 1)
            time.sleep(0.15)
            self.steps(SLING, end)
            # The pointer rests there for a frame before the release.
            self.seen()
            g.xdo("mouseup", 1)
            m, _ = g.wait_for(SHOT_OR_NOT)
            got = "shot" if m.group(2) else m.group(4) or m.group(1)
            if got != want:
                fail("a release at %s: %r, not %s" % (end, m.group(1), want))

    def flicks(self):
        for moves in FLICKS:
            self.restart(1)
            g = self.game
            g.xdo("mousedown", 1)
            for x, y in moves[:-1]:
                g.xdo("mousemove", "--window", g.window, x, y)
                time.sleep(0.05)
            g.xdo("mousemove", "--window", g.window, *moves[-1], "mouseup", 1)
            self.expect_pull(moves[-1], "a flick through %s" % moves)

    def presses(self):
        for first, end in PRESS_MOVES:
            self.restart(1)
            g = self.game
            g.xdo("mousedown", 1, "mousemove", "--window", g.window, *first)
            time.sleep(0.1)
            self.steps(first, end)
            time.sleep(0.2)
            g.xdo("mouseup", 1)
            self.expect_pull(end, "a press moved at once to %s, then to %s" % (first, end))

    def expect_pull(self, end, what):
        m, _ = self.game.wait_for(SHOT_OR_NOT)
        x, y = pulled(m)
        want = ((SLING[0] - end[0]) / 20.0, (SLING[1] - end[1]) / 20.0)
        if max(abs(x - want[0]), abs(y - want[1])) > 0.011:
            fail("%s: %s, not the pull to %s, %.2f %.2f"
                 % (what, m.group(1), end, want[0], want[1]))

    def view_moves(self):
        for how, low, high in VIEW_MOVES:
            self.restart(3)
            g = self.game
            g.xdo("mousedown", 1)
            time.sleep(0.15)
            self.steps(SLING, HELD)
            time.sleep(0.2)
            if how == "wheel":
                for _ in range(2):
                    g.xdo("click", 5)
                    time.sleep(0.1)
                time.sleep(0.8)  # the zoom eases for half a second
            else:
                g.xdo("keydown", "--window", g.window, how)
                time.sleep(0.5)
                g.xdo("keyup", "--window", g.window, how)
            g.move(HELD[0] - 5, HELD[1])
            time.sleep(0.2)
            g.xdo("mouseup", 1)
            m, _ = g.wait_for(SHOT_OR_NOT)
            x, y = pulled(m)
            if abs(y + 1.6) > 0.011 or not low - 0.011 <= x <= high + 0.011:
                fail("level 3: a pull to %s through a view moved by %s: %s, not %.2f to %.2f -1.60"
                     % (HELD, how, m.group(1), low, high))

    def end_screen(self):
        """Both stones of level 1 (the first may end it), then a click on
        the launcher every 0.1 s from the last launch on, as "That was the
        last stone" invites: the end screen closes only at a press once it
        has been up for OVER_WAIT of the game's frames."""
        self.restart(1)
        g = self.game
        for n, end in enumerate(SHOTS, 1):
            g.drag(SLING, end)
            g.wait_for(r"sample: shot %d: pull" % n)
            if n < len(SHOTS):
                m, _ = g.wait_for(r"sample: (ready|level 1 over)")
                if m.group(1) != "ready":
                    break
        since = len(g.log)
        for _ in range(int(g.wait / 0.1)):
            g.xdo("mousemove", "--window", g.window, *SLING, "click", 1)
            time.sleep(0.1)
            if any("sample: level 2 started" in l for l in g.log[since:]):
                break
        m = g.wait_seen(r"sample: end screen closed after ([\d.]+) s", since)
        if float(m.group(1)) < OVER_WAIT:
            fail("clicks at the last stone: the end screen closed after %s s" % m.group(1))
        g.wait_for(r"sample: level 2 started")


def aims(program, work):
    """The aims of EDGE_RELEASES, FLICKS, PRESS_MOVES and VIEW_MOVES, each
    from a fresh level, then impatient clicks at level 1's end."""
    folder = os.path.join(work, "aims")
    home = os.path.join(folder, "home")
    os.makedirs(os.path.join(home, "TrebuchetSample", "Sample"))
    env = dict(os.environ, TREBUCHET_HEADLESS="1", TREBUCHET_FRAMES="100000", SDL_VIDEODRIVER="x11",
               SDL_AUDIODRIVER="dummy", XDG_DATA_HOME=home, LANG="C", TREBUCHET_LEVEL="1")
    g = Game("play_sample aims", [program], env)
    try:
        g.wait_for(r"sample: ready, 2 stones left")
        g.find_window()
        g.focus_in()
        a = Aims(g)
        a.edges()
        a.flicks()
        a.presses()
        a.view_moves()
        a.end_screen()
        g.key_until("Escape", r"sample: title")
        g.key("Escape")
        g.ended_cleanly()
    finally:
        g.close(os.path.join(folder, "log.txt"))
    print("play_sample: the aims at the window's edges, flicked, pressed and moved, and the end "
          "screen's wait")


def volume_keys(player):
    """On the title screen at full volume: the main row's - and = change
    nothing, and Page Up says so in place of the hint; Page Down turns the
    volume down one step, 10 dB, which the settings bar shows (its line
    grows by what "-10 dB" takes more than "0 dB"); then Page Down and the
    numeric pad's - pressed in one frame step once; down at the lowest, the
    numeric pad's - says so. (The two in one frame are sent while the
    window is inactive, when the game runs no frames, so that the frame
    after its activation is the first to see them, both.)"""
    g = player.game
    g.wait_for(r"sample: title")
    bar = (0, 530, 800, 30)
    before = player.frame("title", 0.3)
    for key in ("minus", "equal", "Prior"):
        g.key(key)
    m, _ = g.wait_for(r"sample: volume .*")
    if m.group(0) != "sample: volume 0 dB, already the highest":
        fail("at full volume the main row's - and =, then Page Up: %r" % m.group(0))
    title_notice(player, "The volume is at its highest")
    g.key("Next")
    g.wait_for(r"sample: volume -10 dB")
    after = player.frame("title_volume", 0.3)
    grown = text_width(after, bar, player.work) - text_width(before, bar, player.work)
    want = set_width("Volume -10 dB", SMALL) - set_width("Volume 0 dB", SMALL)
    if abs(grown - want) > 3:
        fail("the settings bar grew by %d pixels, not %d for -10 dB (see %s)" % (grown, want, after))
    g.focus_out()
    g.wait_for(r"sample: paused")
    g.key("KP_Subtract+Next")
    g.focus_in()
    g.wait_for(r"sample: resumed")
    m, _ = g.wait_for(r"sample: volume .*")
    if m.group(0) != "sample: volume -20 dB":
        fail("Page Down and the numeric pad's - in one frame at -10 dB: %r" % m.group(0))
    # Down to the lowest, where the numeric pad's - says so.
    for db in range(30, 101, 10):
        g.key("Next")
        g.wait_for(r"sample: volume -%d dB" % db)
    g.key("KP_Subtract")
    g.wait_for(r"sample: volume -100 dB, already the lowest")
    title_notice(player, "The volume is at its lowest")


def title_notice(player, text):
    """The title screen shows text in the hint's place (the second of the
    panels that the game logs)."""
    frame = player.frame("title_notice", 0.1)
    line = [l for l in player.game.log if "sample: title panels " in l][-1]
    top, bottom = (int(v) for v in line.split("title panels ")[1].split()[1].split("-"))
    width = int(magick(frame, "-format", "%w", "info:"))
    reads(frame, (0, top, width, bottom - top), text, SMALL, player.work, other="Choose a level with the mouse")


def pixel(frame, x, y):
    return tuple(int(v) for v in magick(frame, "-format", "%%[fx:round(255*p{%d,%d}.r)] "
                                        "%%[fx:round(255*p{%d,%d}.g)] %%[fx:round(255*p{%d,%d}.b)]"
                                        % ((x, y) * 3), "info:").split())


def title_panels(game, frame, width, height, ui):
    """The title screen's panels, as the game logs them top to bottom, are
    joined or at least 6 units apart (translucent panels that overlap or
    nearly touch show a seam) and inside the window; the settings bar takes
    the bottom rows to the last column."""
    line = [l for l in game.log if "sample: title panels " in l]
    if not line:
        fail("%dx%d: the title screen's panels were not logged" % (width, height))
    spans = [tuple(int(v) for v in s.split("-")) for s in line[-1].split("title panels ")[1].split()]
    for (top, bottom), (next_top, _) in zip(spans, spans[1:]):
        if next_top != bottom and next_top - bottom < int(6 * ui) - 1:
            fail("%dx%d: title panels %d-%d and from %d are %d pixels apart (see %s)"
                 % (width, height, top, bottom, next_top, next_top - bottom, frame))
    if spans[0][0] < 0 or spans[-1][1] != height:
        fail("%dx%d: the title's panels %s do not fit the window" % (width, height, spans))
    if pixel(frame, width - 1, height - 4) != pixel(frame, 0, height - 4):
        fail("%dx%d: the settings bar misses the last column (see %s)" % (width, height, frame))


# Sound drivers that cannot open a device on any machine (SDL_AUDIODRIVER
# and what it reads): a name that is none, ALSA asked for a device it has
# not got (its library reports that on standard error unless told
# otherwise), the disk driver writing into a folder that does not exist.
NO_DEVICE = {
    "none": {"SDL_AUDIODRIVER": "no-such-driver"},
    "alsa": {"SDL_AUDIODRIVER": "alsa", "AUDIODEV": "no-such-pcm"},
    "disk": {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": "/nonexistent-folder/audio.raw"},
}
NO_DEVICE_NOTICE = re.compile(r"^platform: no sound device \(.*\): playing without sound$")


def without_device(lines, name):
    """Fails unless the lines hold the one notice of the missing sound
    device and no line of the ALSA library's."""
    notices = [l for l in lines if NO_DEVICE_NOTICE.match(l)]
    if len(notices) != 1 or any(l.startswith("ALSA lib") for l in lines):
        fail("%s: %d notices of the missing sound device, and %d lines of ALSA's"
             % (name, len(notices), sum(1 for l in lines if l.startswith("ALSA lib"))))


def sound_switches(game):
    """On the title screen: S, S, M, M and the volume down a step with the
    numeric pad's - and up with Page Up; each is logged and the game goes
    on."""
    for key, line in (("s", "sound off"), ("s", "sound on"), ("m", "music on"), ("m", "music off"),
                      ("KP_Subtract", "volume -10 dB"), ("Prior", "volume 0 dB")):
        game.key(key)
        game.wait_for(r"sample: " + line)


def silent_terminal(program, work):
    """Started with each driver that cannot open, sound on and off in
    settings.lua: the game plays its frames and ends with exit code 0, and
    the terminal shows the one notice and nothing else."""
    for name, driver in sorted(NO_DEVICE.items()):
        for sound in ("true", "false"):
            home = os.path.join(work, "silent_%s_%s" % (name, sound))
            user = os.path.join(home, "TrebuchetSample", "Sample")
            os.makedirs(user)
            with open(os.path.join(user, "settings.lua"), "w") as f:
                f.write("audioEnabled = %s\n" % sound)
            env = dict(os.environ, TREBUCHET_HEADLESS="1", TREBUCHET_FRAMES="30",
                       SDL_VIDEODRIVER="x11", XDG_DATA_HOME=home, LANG="C", **driver)
            env.pop("TREBUCHET_LOG", None)
            # A sanitizer build's leak check lists its suppressions at exit.
            env["LSAN_OPTIONS"] = ":".join(o for o in (os.environ.get("LSAN_OPTIONS"),
                                                       "print_suppressions=0") if o)
            run = subprocess.run([program], stdin=subprocess.DEVNULL, capture_output=True,
                                 text=True, env=env, timeout=120)
            lines = run.stderr.splitlines()
            if run.returncode != 0 or len(lines) != 1:
                fail("no sound device (%s), sound %s: exit code %d, the terminal says:\n%s"
                     % (name, sound, run.returncode, run.stderr))
            without_device(lines, "no sound device (%s), sound %s" % (name, sound))
    print("play_sample: without a sound device the game runs, and says so once")


def laid_out(program, work, width, height, driver):
    """The game in a window of width x height with a sound driver that
    cannot open (NO_DEVICE[driver]): the title's keys line on the bottom
    rows; the sound, music and volume keys; in level 1 the stone where the
    game says it waits, the grass along the ground line across the window,
    the three lanterns in view; the numeric pad's + at full volume says so
    above the launcher; at 640 x 400 full screen and back first; then a
    shot, which ends; the log names the missing device once."""
    folder = os.path.join(work, "%dx%d" % (width, height))
    home = os.path.join(folder, "home")
    user = os.path.join(home, "TrebuchetSample", "Sample")
    os.makedirs(user)
    with open(os.path.join(user, "settings.lua"), "w") as f:
        f.write("music = false\n")
    here = os.path.dirname(program)
    with open(os.path.join(here, "config.lua")) as f:
        config = f.read()
    config = re.sub(r"(?m)^width = .*$", "width = %d" % width, config)
    config = re.sub(r"(?m)^height = .*$", "height = %d" % height, config)
    config = re.sub(r'(?m)^datapath = .*$', 'datapath = "%s"' % os.path.join(here, "sample"), config)
    config_path = os.path.join(folder, "config.lua")
    with open(config_path, "w") as f:
        f.write(config)
    env = dict(os.environ, TREBUCHET_HEADLESS="1", TREBUCHET_FRAMES="100000", SDL_VIDEODRIVER="x11",
               XDG_DATA_HOME=home, LANG="C", **NO_DEVICE[driver])
    game = Game("play_sample %dx%d" % (width, height), [program, config_path], env)
    player = Player(game, folder)
    try:
        m, _ = game.wait_for(r"sample: layout %d x %d, scale ([\d.]+), ground at row (\d+)"
                             % (width, height))
        scale, ground = float(m.group(1)), int(m.group(2))
        game.wait_for(r"sample: first frame presented")
        game.find_window()
        game.focus_in()
        # The panels and their texts are scaled with the level, never below 1.
        ui = max(1.0, scale)
        title = player.frame("title", 0.5)
        keys_row = height - int((16 if height <= 400 else 25) * ui)
        reads(title, (0, keys_row - int(12 * ui), width, int(24 * ui)),
              KEYS_TEXT, SMALL * ui, folder)
        title_panels(game, title, width, height, ui)
        sound_switches(game)
        # At 640 x 400 in Finnish.
        language = "fi" if height == 400 else "en"
        if language == "fi":
            game.key("l")
            game.wait_for(r"sample: language fi_FI")
        game.key("1")
        m, _ = game.wait_for(r"sample: ready, 2 stones left, 3 lanterns left, score 0, "
                             r"stone at (\d+) (\d+)")
        stone = (int(m.group(1)), int(m.group(2)))
        ready = player.frame("level1_ready", 0.7)
        reads(ready, tuple(int(v * ui) for v in LANTERNS_LABEL), LANTERNS_TEXT[language],
              SMALL * ui, folder)
        r, g, b = pixel(ready, *stone)
        if not (80 <= min(r, g, b) and max(r, g, b) <= 180 and max(r, g, b) - min(r, g, b) <= 24):
            fail("%dx%d: no stone at %s but %s (see %s)" % (width, height, stone, (r, g, b), ready))
        grass = tuple(int(GRASS[i:i + 2], 16) for i in (1, 3, 5))
        for x in (1, width // 2, width - 2):
            if pixel(ready, x, ground + 3) != grass:
                fail("%dx%d: no grass at (%d, %d) (see %s)" % (width, height, x, ground + 3, ready))
        seamless_ground(ready, ground, scale, folder)
        lanterns = colour_pixels(ready, LANTERN)
        if lanterns < 3 * 120 * scale * scale:
            fail("%dx%d: %d pixels of lanterns in view (see %s)" % (width, height, lanterns, ready))
        if (width, height) == (640, 400):
            # During a pull: the new size puts the stone back, and the
            # release fires nothing.
            game.move(*stone)
            game.xdo("mousedown", 1)
            time.sleep(0.15)
            for k in range(1, 4):
                game.move(stone[0] - 15 * k, stone[1] + 8 * k)
            game.key("alt+Return")
            m, _ = game.wait_for(r"sample: layout (\d+) x (\d+)")
            game.wait_seen(r"sample: aim cancelled, the window changed size", 0)
            # The screen says why, above the launcher of the new layout
            # (the level centred, its ground band at the bottom).
            full = [int(v) for v in m.groups()]
            fit = min(full[0] / 800.0, full[1] / 600.0)
            player.reads_notice(RESIZED_TEXT[language], (int(full[0] / 2 - 280 * fit),
                                                         int(full[1] - 192 * fit)), max(1.0, fit))
            time.sleep(0.3)
            game.xdo("mouseup", 1)
            time.sleep(0.5)
            shots = [l for l in game.log if re.search(r"sample: shot \d+:", l)]
            if shots:
                fail("%dx%d: a pull through a change of the window's size fired: %s"
                     % (width, height, shots[0]))
            print("play_sample: full screen laid out for %s x %s" % m.groups())
            # With no window manager on the virtual screen, the engine itself
            # makes the window as large as the size it reports.
            size = window_size(game.window)
            if size != (int(m.group(1)), int(m.group(2))):
                fail("full screen laid out for %s x %s in a window of %d x %d"
                     % (m.group(1), m.group(2), size[0], size[1]))
            game.key("alt+Return")
            game.wait_for(r"sample: layout %d x %d" % (width, height))
            back = player.frame("level1_back", 0.7)
            if different_pixels(ready, back) > MAX_DIFFERENT:
                fail("%dx%d: back from full screen, the level looks other (see %s)"
                     % (width, height, back))
        # The numeric pad's + at full volume says so above the launcher.
        game.key("KP_Add")
        game.wait_for(r"sample: volume 0 dB, already the highest")
        player.reads_notice(VOLUME_MAX_TEXT[language], stone, ui)
        # A twitch of 9 pixels back fires nothing at any scale.
        player.not_a_shot(stone, (stone[0] - 9, stone[1]), "too short")
        game.drag(stone, (int(stone[0] - 60 * scale), int(stone[1] + 30 * scale)))
        game.wait_for(r"sample: shot 1: pull")
        player.wait_notice(stone, language, ui)
        game.wait_for(r"sample: shot 1 over after \d+ steps")
        game.key_until("Escape", r"sample: title")
        game.key("Escape")
        game.ended_cleanly()
    finally:
        game.close(os.path.join(folder, "log.txt"))
    without_device(game.log, "%dx%d" % (width, height))
    # S twice and M twice from the seeded "music = false", the volume back.
    saved = subprocess.run(["lua5.1", "-e", 'dofile("%s") io.write(tostring(audioEnabled), " ",'
                            ' tostring(music), " ", string.format("%%.2f", volume))'
                            % os.path.join(user, "settings.lua")], capture_output=True, text=True)
    if saved.stdout != "true false 1.00":
        fail("%dx%d: settings.lua gives %r after the sound keys" % (width, height, saved.stdout))
    print("play_sample: %d x %d laid out and played without a sound device (%s)"
          % (width, height, driver))


def window_size(window):
    """The window's size as the X server has it."""
    out = subprocess.run(["xdotool", "getwindowgeometry", str(window)], capture_output=True,
                         text=True, check=True).stdout
    m = re.search(r"Geometry: (\d+)x(\d+)", out)
    return int(m.group(1)), int(m.group(2))


def main():
    if len(sys.argv) < 2:
        fail(__doc__)
    program = os.path.abspath(sys.argv[1])
    update = "--update-reference" in sys.argv[2:]
    keep = "--keep" in sys.argv[2:]
    if not shutil.which("xdotool"):
        print("play_sample: xdotool is missing (scripts/setup installs it)")
        sys.exit(77)
    screen = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True).stdout.split()
    if len(screen) != 2 or int(screen[0]) < 1280 or int(screen[1]) < 720:
        fail("the screen (%s) does not hold a 1280 x 720 window" % " x ".join(screen))
    work = tempfile.mkdtemp(prefix="play_sample.")
    try:
        results = {}
        for variant, config in (("loose", None), ("bundle", "config_bundle.lua")):
            folder = os.path.join(work, variant)
            os.makedirs(folder)
            results[variant] = play(program, config, folder, update, variant == "loose")
            print("%s: score %d, stars %d, %s" % ((variant,) + results[variant][:2] + results[variant][3:]))
        if results["loose"][:2] != results["bundle"][:2]:
            fail("the variants differ: %r" % ((results["loose"][:2], results["bundle"][:2]),))
        n = different_pixels(results["loose"][2], results["bundle"][2])
        if n > MAX_DIFFERENT:
            fail("the variants' last frames differ in %d pixels" % n)
        if update:
            shutil.copy(results["loose"][2], os.path.join(HERE, "level1_over.png"))
        level_3(program, work)
        aims(program, work)
        for size, driver in (((640, 400), "alsa"), ((1280, 720), "disk")):
            laid_out(program, work, *size, driver)
        silent_terminal(program, work)
    finally:
        if keep:
            print("play_sample: the work folder is " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    print("play_sample: both variants played alike")


if __name__ == "__main__":
    main()
