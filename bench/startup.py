#!/usr/bin/env python3
"""Start to first frame: the game with the sample beside a bare SDL2 program.

    bench/startup.py [--runs N] [--build DIR]

runs build/release/app/trebuchet (the game, on its sample data folder) and
build/release/bench/bare/bench_start_bare (SDL2 and OpenGL alone: the same
window, cleared and presented once) N times each, in turn, headless
(TREBUCHET_HEADLESS=1; under xvfb-run when there is no display), and measures
the time from starting the process to the log line each writes after its
first frame (the game's "sample: first frame presented", written as its
second frame begins; the bare program's "bare: first frame presented");
each run ends right after. Prints the median, mean, minimum and maximum per
program and the ratio of the medians. Build first:
cmake --build build/release --target trebuchet bench_start_bare.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from display import ensure_display

MARKERS = {"game": b"sample: first frame presented", "bare": b"bare: first frame presented"}


def one_run(program, marker, env):
    start = time.perf_counter()
    proc = subprocess.Popen([program], stderr=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL, env=env)
    seen = None
    for line in proc.stderr:
        if seen is None and marker in line:
            seen = time.perf_counter() - start
    if proc.wait() != 0 or seen is None:
        sys.exit("%s: exit code %d, marker %s" % (program, proc.returncode,
                                                  "seen" if seen else "missing"))
    return seen


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build", "release"))
    args = ap.parse_args()
    ensure_display("startup")
    programs = {
        "game": os.path.join(args.build, "app", "trebuchet"),
        "bare": os.path.join(args.build, "bench", "bare", "bench_start_bare"),
    }
    home = tempfile.mkdtemp()
    env = dict(os.environ, TREBUCHET_HEADLESS="1", TREBUCHET_FRAMES="2",
               SDL_AUDIODRIVER="dummy", XDG_DATA_HOME=home, TREBUCHET_LOG="1")
    times = {name: [] for name in programs}
    try:
        for name in programs:  # one run each to warm the file cache
            one_run(programs[name], MARKERS[name], env)
        for _ in range(args.runs):
            for name, program in programs.items():
                times[name].append(one_run(program, MARKERS[name], env))
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print("start to first frame, %d runs each (ms)" % args.runs)
    print("%-6s %8s %8s %8s %8s" % ("", "median", "mean", "min", "max"))
    for name, t in times.items():
        ms = [1000 * x for x in t]
        print("%-6s %8.1f %8.1f %8.1f %8.1f" % (name, statistics.median(ms), statistics.mean(ms),
                                                 min(ms), max(ms)))
    print("game / bare (medians): %.2f" % (statistics.median(times["game"]) /
                                           statistics.median(times["bare"])))


if __name__ == "__main__":
    main()
