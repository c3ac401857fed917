#!/usr/bin/env python3
"""Plays the sample game end to end on an X display, with real input events.

    play_sample.py TREBUCHET [--update-reference] [--keep]

For each variant (the loose data folder, then the bundle, config_bundle.lua)
it starts TREBUCHET with SDL's disk audio driver and a per-user folder of its
own, clicks the first level on the title screen, fires two scripted shots by
dragging the stone with xdotool, waits for the level to end and quits with
Escape. It checks that blocks broke and the score rose, that the run ended
with exit code 0, that highscores.lua holds the level's score and stars when
read by Debian's lua5.1, that the resting level's first frame matches the
stored reference (compare -metric AE with fuzz), and that the mixed audio is
silent before the first shot and loud right after the stone's first impact
(the music is switched off in the seeded settings.lua). Both variants must
end with the same score and look alike at the end of the level.

Run it under xvfb-run (CTest does); --update-reference stores the frames as
the new references instead of comparing; --keep leaves the work folder
(logs, frames, audio) in place and names it.
"""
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
REFERENCE = os.path.join(HERE, "level1_ready.png")
RATE, FRAME_BYTES = 22050, 4          # the sample's output: 22050 Hz, stereo, 16 bit
FUZZ, MAX_DIFFERENT = "6%", 400       # pixels of 800 x 600 allowed to differ

# The two shots: where the drag ends, in window pixels (the stone waits at
# (120, 408)).
SHOTS = [(40, 452), (44, 440)]
SLING = (120, 408)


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


def play(program, config, work, update):
    home = os.path.join(work, "home")
    user = os.path.join(home, "TrebuchetSample", "Sample")
    os.makedirs(user)
    with open(os.path.join(user, "settings.lua"), "w") as f:
        f.write("music = false\n")
    env = dict(os.environ, TREBUCHET_HEADLESS="1", TREBUCHET_FRAMES="100000",
               SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="disk",
               SDL_DISKAUDIOFILE=os.path.join(work, "audio.raw"), XDG_DATA_HOME=home, LANG="C")
    audio = env["SDL_DISKAUDIOFILE"]
    game = Game("play_sample", [program] + ([config] if config else []), env,
                probe=lambda line: os.path.getsize(audio) if os.path.exists(audio) else 0)
    try:
        game.wait_for(r"sample: first frame")
        game.find_window()
        game.click(400, 230)
        game.wait_for(r"sample: level 1 started")
        _, quiet_from = game.wait_for(r"sample: ready, 2 stones left, score 0")
        ready = os.path.join(work, "ready.png")
        game.screenshot(ready, 0.7)

        broken, impact_at, quiet_to, last = 0, None, None, ""
        for n, end in enumerate(SHOTS, 1):
            if last == "level 1 over":
                break
            game.drag(SLING, end)
            _, at = game.wait_for(r"sample: shot %d:" % n)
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
            over = re.search(r"level 1 over, score (\d+), stars (\d)",
                             [l for l in game.log if "level 1 over" in l][-1])
        if not over:
            fail("the level did not end after %d shots" % len(SHOTS))
        score, stars = int(over.group(1)), int(over.group(2))
        end = os.path.join(work, "over.png")
        game.screenshot(end, 2.5)  # the last particles gone, the stars shown
        game.key("Escape")
        time.sleep(0.5)
        game.key("Escape")
        if game.proc.wait(timeout=game.wait) != 0:
            fail("exit code %d" % game.proc.returncode)
    finally:
        game.kill()
        with open(os.path.join(work, "log.txt"), "w") as f:
            f.write("\n".join(game.log))

    if broken == 0 or score <= 0 or impact_at is None:
        fail("no damage: %d blocks broke, score %d" % (broken, score))
    lua = subprocess.run(["lua5.1", "-e", 'dofile("%s") io.write(level1.score, " ", level1.stars)'
                          % os.path.join(user, "highscores.lua")], capture_output=True, text=True)
    if lua.stdout != "%d %d" % (score, stars):
        fail("highscores.lua gives %r for score %d, stars %d %s" % (lua.stdout, score, stars, lua.stderr))
    saved = subprocess.run(["lua5.1", "-e", 'dofile("%s") io.write(tostring(music), " ", launches)'
                            % os.path.join(user, "settings.lua")], capture_output=True, text=True)
    if saved.stdout != "false 1":
        fail("settings.lua gives %r" % saved.stdout)

    silence = audio_peak(audio, quiet_from, quiet_to)
    loud = audio_peak(audio, impact_at, impact_at + RATE * FRAME_BYTES)
    if silence > 64 or loud < 2000:
        fail("audio: peak %d before the shot, %d after the impact" % (silence, loud))

    if update:
        shutil.copy(ready, REFERENCE)
    else:
        n = different_pixels(REFERENCE, ready)
        if n > MAX_DIFFERENT:
            shutil.copy(ready, os.path.join(os.getcwd(), "play_sample_ready.png"))
            fail("the resting level differs from the reference in %d pixels" % n)
    return score, stars, end, "%d broke, audio peak %d/%d" % (broken, silence, loud)


def main():
    if len(sys.argv) < 2:
        fail(__doc__)
    program = os.path.abspath(sys.argv[1])
    update = "--update-reference" in sys.argv[2:]
    keep = "--keep" in sys.argv[2:]
    if not shutil.which("xdotool"):
        print("play_sample: xdotool is missing (scripts/setup installs it)")
        sys.exit(77)
    work = tempfile.mkdtemp(prefix="play_sample.")
    try:
        results = {}
        for variant, config in (("loose", None), ("bundle", "config_bundle.lua")):
            folder = os.path.join(work, variant)
            os.makedirs(folder)
            results[variant] = play(program, config, folder, update)
            print("%s: score %d, stars %d, %s" % ((variant,) + results[variant][:2] + results[variant][3:]))
        if results["loose"][:2] != results["bundle"][:2]:
            fail("the variants differ: %r" % ((results["loose"][:2], results["bundle"][:2]),))
        n = different_pixels(results["loose"][2], results["bundle"][2])
        if n > MAX_DIFFERENT:
            fail("the variants' last frames differ in %d pixels" % n)
        if update:
            shutil.copy(results["loose"][2], os.path.join(HERE, "level1_over.png"))
    finally:
        if keep:
            print("play_sample: the work folder is " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    print("play_sample: both variants played alike")


if __name__ == "__main__":
    main()
