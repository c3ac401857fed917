"""Drives the game on an X display with real input events (xdotool) and
reads its log, for the scripts that play the sample game end to end
(tests/app/e2e/play_sample.py, scripts/soak).

A Game runs the program with stderr piped; a reader thread takes every log
line as it arrives, keeps it and hands it on with what the caller's probe
gave for it at that moment (the audio file's size, the resident memory).
"""
import os
import queue
import re
import subprocess
import sys
import threading
import time

WAIT = 90  # seconds any one step may take at most (a cap: a loaded machine takes far less)


class GameEnded(Exception):
    """The program ended while a step waited for it (a run that ends by
    itself, after its frames)."""


class Game:
    """The running program: its log lines, time-stamped, and its window."""

    def __init__(self, name, args, env, probe=None, wait=WAIT, end_ok=False):
        """name prefixes the failures; probe(line) is called in the reader
        thread for every line as it arrives; with end_ok a program that ends
        raises GameEnded from the step that waited instead of failing."""
        self.name = name
        self.wait = wait
        self.end_ok = end_ok
        self.probe = probe or (lambda line: None)
        # The log lines are the program's whole diagnostic stream, which it
        # writes to standard error only when asked.
        env = dict(env, TREBUCHET_LOG="1")
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, env=env)
        self.lines = queue.Queue()
        self.log = []
        self.times = []  # when each line of the log arrived (time.monotonic)
        self.window = None
        self.root = None
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.proc.stderr:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            value = self.probe(line)
            self.times.append(time.monotonic())
            self.log.append(line)
            self.lines.put((line, value))
        self.lines.put((None, None))

    def fail(self, message):
        self.kill()
        sys.exit("%s: %s" % (self.name, message))

    def wait_for(self, pattern):
        """The match of the first new log line that matches, and what the
        probe gave for that line."""
        deadline = time.monotonic() + self.wait
        while True:
            try:
                line, value = self.lines.get(timeout=max(0.1, deadline - time.monotonic()))
            except queue.Empty:
                self.fail("no log line like %r; the log ends:\n%s" % (pattern, "\n".join(self.log[-30:])))
            if line is None:
                self.lines.put((None, None))  # the end stays the end for later waits
                if self.end_ok:
                    raise GameEnded()
                self.fail("no log line like %r; the log ends:\n%s" % (pattern, "\n".join(self.log[-30:])))
            m = re.search(pattern, line)
            if m:
                return m, value

    def arrived(self, pattern):
        """When the last log line that matches arrived, or None."""
        for i in range(len(self.log) - 1, -1, -1):
            if re.search(pattern, self.log[i]):
                return self.times[i]
        return None

    def wait_seen(self, pattern, since):
        """The match of the first log line from index since on that matches,
        waiting for it without taking lines from what wait_for reads."""
        deadline = time.monotonic() + self.wait
        while True:
            for line in self.log[since:]:
                m = re.search(pattern, line)
                if m:
                    return m
            if time.monotonic() > deadline or self.proc.poll() is not None:
                self.fail("no log line like %r; the log ends:\n%s" % (pattern, "\n".join(self.log[-30:])))
            time.sleep(0.05)

    def last_seen(self, pattern):
        """The index of the last log line so far that matches, or the
        log's length (so that wait_seen from it waits for a new one)."""
        for i in range(len(self.log) - 1, -1, -1):
            if re.search(pattern, self.log[i]):
                return i
        return len(self.log)

    def key_until(self, name, pattern):
        """Presses the key, then waits for a log line that matches from
        the press on: a second key sent before the game has taken the first
        could fall into the same frame."""
        since = len(self.log)
        self.key(name)
        return self.wait_seen(pattern, since)

    def find_window(self):
        out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                              str(self.proc.pid)], capture_output=True, text=True, timeout=self.wait)
        ids = out.stdout.split()
        if not ids:
            self.fail("no window of the game")
        self.window = ids[-1]
        # The root window: without a window manager it takes the focus.
        out = subprocess.run(["xdotool", "search", "--maxdepth", "0", "--name", ""],
                             capture_output=True, text=True, timeout=self.wait)
        self.root = (out.stdout.split() or [None])[0]

    def xdo(self, *args):
        run = subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True,
                             timeout=self.wait)
        if run.returncode != 0:
            if self.end_ok:
                # A window gone as the program shuts down ends the run.
                try:
                    self.proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    pass
                if self.proc.poll() is not None:
                    raise GameEnded()
            self.fail("xdotool %s: %s" % (" ".join(str(a) for a in args), run.stderr.strip()))

    def move(self, x, y):
        self.xdo("mousemove", "--window", self.window, x, y)
        time.sleep(0.1)

    def click(self, x, y):
        self.move(x, y)
        self.xdo("mousedown", 1)
        time.sleep(0.15)
        self.xdo("mouseup", 1)

    def drag(self, start, end, then=()):
        """Presses at start, moves to end and lets go; then: more xdotool
        commands given with the release, in the same call."""
        self.move(*start)
        self.xdo("mousedown", 1)
        time.sleep(0.15)
        for k in range(1, 6):
            self.move(start[0] + (end[0] - start[0]) * k // 5, start[1] + (end[1] - start[1]) * k // 5)
        time.sleep(0.2)
        self.xdo("mouseup", 1, *then)

    def key(self, name):
        self.xdo("key", "--window", self.window, name)

    def focus_out(self):
        """Deactivates the window: the input focus goes to the root window."""
        if not self.root:
            self.fail("no root window to take the focus")
        self.xdo("windowfocus", self.root)

    def focus_in(self):
        self.xdo("windowfocus", self.window)

    def screenshot(self, path, settle):
        time.sleep(settle)  # frames of the same resting scene by then
        subprocess.run(["import", "-window", self.window, "-depth", "8", path], check=True,
                       timeout=self.wait)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()

    def ended_cleanly(self):
        """Waits for the program's end; fails unless its exit code is 0 and
        its shut-down ended every thread (a thread left running races with
        the exit, and with the leak check at exit of the sanitizer build)."""
        if self.proc.wait(timeout=self.wait) != 0:
            self.fail("exit code %d" % self.proc.returncode)
        self.reader.join(timeout=self.wait)
        left = [line for line in self.log if "threads still running at exit" in line]
        if left:
            self.fail(left[0])

    def close(self, log_path):
        """Ends the program if it still runs and writes its log to log_path."""
        self.kill()
        with open(log_path, "w") as f:
            f.write("\n".join(self.log))
