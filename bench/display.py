"""The display of the benchmark scripts."""
import os
import shutil
import sys


def ensure_display(name):
    """Without a display, runs the calling script again under xvfb-run (once)."""
    if os.environ.get("DISPLAY") or os.environ.get("TREB_UNDER_XVFB"):
        return
    if not shutil.which("xvfb-run"):
        sys.exit("%s: no display and no xvfb-run" % name)
    env = dict(os.environ, TREB_UNDER_XVFB="1")
    os.execvpe("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24",
                            sys.executable] + sys.argv, env)
