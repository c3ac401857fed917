#!/usr/bin/env python3
"""The sprite scene on the game program beside the C++ path and the bare SDL2 + OpenGL 1 program.

    bench/sprites.py [--runs N] [--frames F] [--mode quads|indexed] [--build DIR]

runs three programs, one of them twice, on the same frame (10,000 16 x 16
sprites from one sheet, 800 x 600) N times each, in turn, headless
(TREBUCHET_HEADLESS=1; under xvfb-run when there is no display):
- bare: DIR/bench/sprites/bench_sprites_bare, the frame filled into one
  client array and drawn with one call: GL_QUADS, or with --mode indexed
  triangles through 16-bit indices as the engine draws them;
- bare+h: the same with the heap setting that the engine makes for its GL
  surface (freed memory kept, MALLOC_TRIM_THRESHOLD_): the like-for-like
  reference for the engine's own work;
- cpp: DIR/bench/sprites/bench_sprites_cpp, each sprite drawn by
  game::Resources::drawSprite on the engine's window and context;
- scene: the game DIR/app/trebuchet on the sprite scene (DIR/bench/sprites/
  config.lua), each sprite drawn by res.drawSprite from a Lua loop.
Each run draws F frames; its frame time is the time between the lines that
it writes after its 20th and its last frame, divided by the frames between
them, on the wall clock and in CPU time: all the program's threads (the
driver's too; steadier than the wall clock on a busy machine), and its main
thread alone (the engine's and the scripts' work with the driver's vertex
work; the driver rasterises on threads of its own). The script prints the
medians over the runs for each program and their ratios to bare and to bare+h.
Build first: cmake --build build/release --target trebuchet bench_sprites_bare
bench_sprites_cpp.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from display import ensure_display

MARK = re.compile(rb"^(?:sprites|bare|cpp): timing (from|to) frame (\d+)")


TICK = os.sysconf("SC_CLK_TCK")
HEAP_KEPT = 64 << 20  # the engine's retained heap, platform/sdl/SdlGLSurface.cpp


def cpu_seconds(path):
    """User and system time from a /proc stat file: a process's, all its
    threads together, or one thread's."""
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def cpu_now(pid):
    """CPU seconds of the whole process and of its main thread."""
    return (cpu_seconds("/proc/%d/stat" % pid),
            cpu_seconds("/proc/%d/task/%d/stat" % (pid, pid)))


def one_run(command, env):
    """Wall-clock and CPU milliseconds per frame between the program's two timing lines."""
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            stdin=subprocess.DEVNULL, env=env)
    marks, tail = {}, []
    for line in proc.stdout:
        now = time.perf_counter()
        tail = (tail + [line])[-20:]
        found = MARK.match(line)
        if found:
            marks[found.group(1).decode()] = (now, cpu_now(proc.pid), int(found.group(2)))
    if proc.wait() != 0 or len(marks) != 2:
        sys.stderr.write(b"".join(tail).decode(errors="replace"))
        sys.exit("%s: exit code %d, %d of 2 timing lines" % (command[0], proc.returncode,
                                                          len(marks)))
    (t0, c0, f0), (t1, c1, f1) = marks["from"], marks["to"]
    n = f1 - f0
    return 1000 * (t1 - t0) / n, 1000 * (c1[0] - c0[0]) / n, 1000 * (c1[1] - c0[1]) / n


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--frames", type=int, default=200)
    ap.add_argument("--mode", choices=["quads", "indexed"], default="quads")
    ap.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build", "release"))
    args = ap.parse_args()
    if args.frames <= 21:
        sys.exit("sprites: --frames must be above 21")
    ensure_display("sprites")
    build = os.path.abspath(args.build)
    sprites = os.path.join(build, "bench", "sprites")
    bare = [os.path.join(sprites, "bench_sprites_bare"), str(args.frames), args.mode]
    programs = {
        "bare": bare,
        "bare+h": bare,
        "cpp": [os.path.join(sprites, "bench_sprites_cpp"), str(args.frames),
                os.path.join(sprites, "scene")],
        "scene": [os.path.join(build, "app", "trebuchet"), os.path.join(sprites, "config.lua")],
    }
    home = tempfile.mkdtemp()
    env = dict(os.environ, TREBUCHET_HEADLESS="1", TREBUCHET_FRAMES=str(args.frames),
               SDL_AUDIODRIVER="dummy", XDG_DATA_HOME=home, TREBUCHET_LOG="1")
    # bare+h: the bare program with the heap setting that the engine's GL
    # surface makes (platform::retainFreedHeap), through glibc's variable.
    envs = {name: env for name in programs}
    envs["bare+h"] = dict(env, MALLOC_TRIM_THRESHOLD_=str(HEAP_KEPT))
    times = {name: [] for name in programs}
    cpu = {name: [] for name in programs}
    main_cpu = {name: [] for name in programs}
    try:
        for _ in range(args.runs):
            for name, command in programs.items():
                wall, used, main_used = one_run(command, envs[name])
                times[name].append(wall)
                cpu[name].append(used)
                main_cpu[name].append(main_used)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print("10,000 sprites per frame, %d runs of %d frames: ms per frame, wall clock and CPU"
          " (all threads of the program; its main thread)" % (args.runs, args.frames))
    print("%-6s %8s %8s %8s %10s %10s" % ("", "median", "min", "max", "CPU median",
                                         "main CPU"))
    for name, t in times.items():
        print("%-6s %8.2f %8.2f %8.2f %10.2f %10.2f" % (
            name, statistics.median(t), min(t), max(t), statistics.median(cpu[name]),
            statistics.median(main_cpu[name])))
    for reference in ("bare", "bare+h"):
        for name in ("cpp", "scene"):
            print("%s / %s (medians): wall clock %.3f, CPU %.3f, main thread CPU %.3f" % (
                name, reference,
                statistics.median(times[name]) / statistics.median(times[reference]),
                statistics.median(cpu[name]) / statistics.median(cpu[reference]),
                statistics.median(main_cpu[name]) / statistics.median(main_cpu[reference])))


if __name__ == "__main__":
    main()
