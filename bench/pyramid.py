#!/usr/bin/env python3
"""The physics scene played through the scripts: frame time and peak memory.

    bench/pyramid.py [--frames N] [--fps F] [--runs R] [--build DIR]

makes a data folder from the built sample (its sprite sheets) with
bench/pyramid/gamelogic.lua as its game logic and the frame rate F (30 by
default, so that every frame steps the world once; 0 for no limit), runs
build/release/app/trebuchet on it R times (headless; under xvfb-run when
there is no display) for N frames each, and prints the frame times that the
script logs (the engine's frame dt) and the peak resident memory of each
run. Build first: cmake --build build/release --target trebuchet.
"""
import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

from display import ensure_display

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--frames", type=int, default=300)
    ap.add_argument("--fps", type=int, default=30)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build", "release"))
    args = ap.parse_args()
    ensure_display("pyramid")
    app = os.path.abspath(os.path.join(args.build, "app"))
    work = tempfile.mkdtemp(prefix="pyramid.")
    try:
        data = os.path.join(work, "data")
        os.makedirs(os.path.join(data, "scripts"))
        shutil.copytree(os.path.join(app, "sample", "images"), os.path.join(data, "images"))
        shutil.copy(os.path.join(HERE, "pyramid", "gamelogic.lua"), os.path.join(data, "scripts"))
        for name in ("starLimits.lua", "loadlist.lua"):
            open(os.path.join(data, "scripts", name), "w").close()
        config = os.path.join(work, "config.lua")
        with open(config, "w") as f:
            f.write('name = "Pyramid"\nwidth = 800\nheight = 600\nframerate = %d\n'
                    'datapath = "%s"\nimagePath = "images"\nscriptPath = "scripts"\n'
                    % (args.fps, data))
        env = dict(os.environ, TREBUCHET_HEADLESS="1", SDL_AUDIODRIVER="dummy",
                   PYRAMID_FRAMES=str(args.frames), XDG_DATA_HOME=work, TREBUCHET_LOG="1")
        for run in range(args.runs):
            before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
            out = subprocess.run([os.path.join(app, "trebuchet"), config], env=env,
                                 stdin=subprocess.DEVNULL, capture_output=True, text=True)
            peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
            m = re.search(r"pyramid: .*", out.stderr)
            if out.returncode != 0 or not m:
                sys.exit("pyramid: exit code %d\n%s" % (out.returncode, out.stderr[-2000:]))
            # ru_maxrss of the children is the largest of them so far.
            print("run %d: %s, peak memory %s" % (run + 1, m.group(0)[9:],
                                                  "%.1f MB" % (peak / 1024.0) if peak > before
                                                  else "<= %.1f MB" % (peak / 1024.0)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
