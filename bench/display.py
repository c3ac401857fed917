"""The benchmark scripts' display: a virtual one when there is none."""
import os
import shutil
import sys


def ensure_display(name):
    """Runs this script again under xvfb-run (and does not return) when no
    display is set and it is not running under one already."""
    if os.environ.get("DISPLAY") or os.environ.get("TREB_UNDER_XVFB"):
        return
    if not shutil.which("xvfb-run"):
        sys.exit("%s: no display and no xvfb-run" % name)
    env = dict(os.environ, TREB_UNDER_XVFB="1")
    os.execvpe("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24",
                            sys.executable] + sys.argv, env)
