#!/usr/bin/env python3
"""Checks the sample's levels with the game itself.

    check_levels.py made TREBUCHET SOURCE_DIR
        the level maker (sample/levelmaker) run on TREBUCHET writes exactly
        the level files of SOURCE_DIR/sample/levels: they are saveLevel's
        output for the layouts.
    check_levels.py rest TREBUCHET
        each level, started and left alone, comes to rest (by the game's
        own measure: its bodies still for a while) within 90 physics steps
        (3 s).

Run under xvfb-run (CTest does).
"""
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile

LEVELS = ("level1", "level2", "level3")
MAX_STEPS = 90


def made(program, source):
    out = tempfile.mkdtemp(prefix="check_levels.")
    try:
        subprocess.run([os.path.join(source, "sample", "levelmaker", "make_levels.sh"), program, out],
                       check=True, timeout=120)
        for level in LEVELS:
            ours = os.path.join(source, "sample", "levels", level + ".lua")
            theirs = os.path.join(out, "levels", level + ".lua")
            if not filecmp.cmp(ours, theirs, shallow=False):
                sys.exit("check_levels: %s differs from what the level maker saves" % level)
    finally:
        shutil.rmtree(out, ignore_errors=True)
    print("check_levels: the three levels are saveLevel's files")


def rest(program):
    home = tempfile.mkdtemp(prefix="check_levels.")
    try:
        for n, level in enumerate(LEVELS, 1):
            env = dict(os.environ, TREBUCHET_HEADLESS="1", TREBUCHET_FRAMES="1200", TREBUCHET_LEVEL=str(n),
                       TREBUCHET_QUIT_AT_REST="1", SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
                       XDG_DATA_HOME=home, TREBUCHET_LOG="1")
            run = subprocess.run([program], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                                 text=True, errors="replace", timeout=120)
            m = re.search(r"sample: level %d at rest after (\d+) steps" % n, run.stderr)
            if run.returncode != 0 or not m:
                sys.exit("check_levels: %s did not come to rest (exit code %d):\n%s"
                         % (level, run.returncode, run.stderr[-2000:]))
            steps = int(m.group(1))
            if steps > MAX_STEPS:
                sys.exit("check_levels: %s came to rest only after %d steps" % (level, steps))
            print("%s: at rest after %d steps" % (level, steps))
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "made":
        made(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))
    elif len(sys.argv) == 3 and sys.argv[1] == "rest":
        rest(os.path.abspath(sys.argv[2]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
