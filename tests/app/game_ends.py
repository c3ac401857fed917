#!/usr/bin/env python3
"""Starts the game many times, some at once, and ends each one from outside.

    game_ends.py --exe TREBUCHET [--runs N] [--at-once P] [--work DIR]

Every run starts the sample game headless (TREBUCHET_HEADLESS=1, with
more frames than it lives for, so that it never quits by itself) in the
program's folder, on the display of $DISPLAY, which all runs share. The
run ends it, odd runs with SIGTERM, even ones by closing its windows as a
desktop does (WM_DELETE_WINDOW), at one of two moments: once its loading
window is active (a third of the runs), or once it has presented its first
frame (or, for a window that another run's took the focus from, lost the
focus).
With P runs at once most windows are inactive then, the game waiting for
events.

A run passes when the game exits with code 0 and its standard error has
no X error ("X Error of failed request"), no crash and no thread left at
exit. The script prints how many runs failed and the first lines of each
failed run's standard error, and exits with 1 when any did (77 without a
display).
"""
import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

WAIT = 120  # seconds: a cap for a game that never starts or never ends
FAILURES = ("X Error", "X IO error", "Segmentation fault", "ERROR: AddressSanitizer",
            "ERROR: LeakSanitizer", "runtime error:", "threads still running at exit",
            "[message box]")
# Lines of the game's log after which a run ends it: while it loads, in its
# loading window, or once it plays (or lost the focus to another run's).
# The second moment comes up twice as often as the first.
PLAYS = ("once it plays", ("sample: first frame presented", "\" deactivated"))
MOMENTS = (("while it loads", ("framework: Window \"Loading...\" activated",)), PLAYS, PLAYS)


class X11:
    """Sends WM_DELETE_WINDOW to the windows of a process (their _NET_WM_PID)."""

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                    ("pad", ctypes.c_long * 16)]  # the rest of an XEvent

    ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)

    def __init__(self):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        # A window that went away meanwhile is no fault of the game's.
        self.ignore = X11.ERROR_HANDLER(lambda display, error: 0)
        x.XSetErrorHandler(self.ignore)
        self.x = x
        self.lock = threading.Lock()
        self.display = x.XOpenDisplay(None)
        if not self.display:
            raise OSError("no X display")
        atom = lambda name: x.XInternAtom(self.display, name, 0)
        self.pid_atom = atom(b"_NET_WM_PID")
        self.protocols = atom(b"WM_PROTOCOLS")
        self.delete = atom(b"WM_DELETE_WINDOW")

    def _pid(self, window):
        kind, fmt = ctypes.c_ulong(), ctypes.c_int()
        items, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        self.x.XGetWindowProperty(self.display, window, self.pid_atom, 0, 1, 0, 6,  # CARDINAL
                                  ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(items),
                                  ctypes.byref(after), ctypes.byref(data))
        pid = None
        if data.value:
            if items.value == 1 and fmt.value == 32:
                pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
            self.x.XFree(data)
        return pid

    def close_windows_of(self, pid):
        """The number of the process's top-level windows asked to close."""
        with self.lock:
            root, parent = ctypes.c_ulong(), ctypes.c_ulong()
            children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
            self.x.XQueryTree(self.display, self.x.XDefaultRootWindow(self.display),
                              ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                              ctypes.byref(count))
            windows = [children[i] for i in range(count.value)]
            if children:
                self.x.XFree(children)
            asked = 0
            for window in windows:
                if self._pid(window) != pid:
                    continue
                event = X11.ClientMessage(type=33, send_event=1, window=window,  # ClientMessage
                                          message_type=self.protocols, format=32)
                event.data[0] = self.delete
                self.x.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
                asked += 1
            self.x.XSync(self.display, 0)
            return asked


def wait_for_line(path, lines, process):
    """The log at path once it holds one of lines, None when the process ended first."""
    end = time.monotonic() + WAIT
    while time.monotonic() < end:
        try:
            with open(path, errors="replace") as f:
                text = f.read()
        except FileNotFoundError:
            text = ""
        if any(line in text for line in lines):
            return text
        if process.poll() is not None:
            return None
        time.sleep(0.01)
    return None


def inactive(log):
    """Whether the last activation the log tells of is a deactivation."""
    states = [line for line in log.splitlines()
              if line.startswith("framework: Window ") and line.endswith("activated")]
    return bool(states) and states[-1].endswith(" deactivated")


def one_run(index, exe, work, x11):
    """(None when the run passed, else what went wrong; whether the game was
    inactive when it was ended)."""
    folder = os.path.join(work, "run%d" % index)
    shutil.rmtree(folder, ignore_errors=True)  # of an earlier run in the same work folder
    os.makedirs(folder)
    log = os.path.join(folder, "log.txt")
    env = dict(os.environ, TREBUCHET_HEADLESS="1", TREBUCHET_FRAMES="1000000",
               TREBUCHET_LOG=log, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
               XDG_DATA_HOME=os.path.join(folder, "home"))
    with open(os.path.join(folder, "stderr.txt"), "w+") as err:
        game = subprocess.Popen([exe], cwd=os.path.dirname(exe), env=env,
                                stdout=subprocess.DEVNULL, stderr=err)
        how = "SIGTERM" if index % 2 else "window close"
        when, lines = MOMENTS[index // 2 % len(MOMENTS)]
        how += " " + when
        was_inactive = False
        try:
            text = wait_for_line(log, lines, game)
            if text is not None:
                was_inactive = inactive(text)
                if how == "SIGTERM":
                    game.send_signal(signal.SIGTERM)
                elif x11.close_windows_of(game.pid) == 0:
                    how = "SIGTERM, having no window to close"
                    game.send_signal(signal.SIGTERM)
            rc = game.wait(WAIT)
        except subprocess.TimeoutExpired:
            game.kill()
            game.wait()
            rc = "a hang"
        err.seek(0)
        text = err.read()
    found = [line for line in text.splitlines() if any(f in line for f in FAILURES)]
    if rc == 0 and not found:
        shutil.rmtree(folder, ignore_errors=True)
        return None, was_inactive
    first = found[0] if found else (text.strip().splitlines() or ["(nothing on standard error)"])[-1]
    return "run %d (ended by %s): exit %s: %s" % (index, how, rc, first), was_inactive


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--runs", type=int, default=24)
    parser.add_argument("--at-once", type=int, default=8)
    parser.add_argument("--work")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("game_ends: no X display", file=sys.stderr)
        return 77
    x11 = X11()
    work = args.work or tempfile.mkdtemp(prefix="game-ends.")
    exe = os.path.abspath(args.exe)
    with ThreadPoolExecutor(args.at_once) as pool:
        results = list(pool.map(lambda i: one_run(i, exe, work, x11), range(1, args.runs + 1)))
    failed = [r for r, _ in results if r]
    print("%d of %d runs failed (%d at a time); %d games were inactive when ended"
          % (len(failed), args.runs, args.at_once, sum(1 for _, i in results if i)))
    for line in failed[:20]:
        print("  " + line)
    if failed:
        print("their logs are kept in " + work)
        return 1
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
