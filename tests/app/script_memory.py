#!/usr/bin/env python3
"""Runs the game with a script that takes all the memory it can, in each
kind of script, under an address-space limit and with a software GL driver
of 16 threads (llvmpipe), one case each.

    script_memory.py --exe TREBUCHET --config CONFIG_LUA --data SAMPLE_FOLDER
                     [--work DIR] [--only NAME] [--table] [--sanitized]

The runs and their checks are broken_data.py's. Each script ends with the
interpreter's "not enough memory" and the game goes on drawing frames until
it quits by itself: what the failed script left must not keep the memory
that the driver's threads need next, nor may the interpreter take that.

--sanitized (a sanitizer build): ends with 77 (CTest's skip) at once, for
the sanitizers reserve terabytes of address space at start, so that none
of their processes can run under such a limit.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import broken_data  # noqa: E402
from broken_data import Case  # noqa: E402

# ulimit -v 4000000: the sample with the driver's 16 threads maps 2.4 GB
# by the time its scripts start, up to 2.8 GB as it plays.
ADDRESS_SPACE = 4000000
DRIVER = {"LP_NUM_THREADS": "16", "GALLIUM_DRIVER": "llvmpipe"}
# 1 GB, then four times as much.
EXHAUST = 'local s = ("x"):rep(1e9) local t = s .. s .. s .. s'


def exhausting(**kw):
    return dict(address_space=ADDRESS_SPACE, env=DRIVER, **kw)


def exhaust_in_update(run):
    """The third frame's update takes all it can."""
    broken_data.append_to_game_logic(run, "local sampleUpdate = update\n"
                                          "function update(dt)\n"
                                          "  sampleUpdate(dt)\n"
                                          "  if frames == 3 then\n"
                                          "    log(\"exhausting\")\n"
                                          "    %s\n"
                                          "  end\n"
                                          "end\n" % EXHAUST)


def hoard_in_update(run):
    """The third frame's update keeps 10 MB strings in a global table until
    no more can be had, and goes on: what it holds stays held, and 27 more
    frames are drawn."""
    broken_data.append_to_game_logic(
        run, "local sampleUpdate = update\n"
             "function update(dt)\n"
             "  sampleUpdate(dt)\n"
             "  if frames == 3 then\n"
             "    hoard = {}\n"
             "    local ok, e = G.pcall(function()\n"
             "      while true do hoard[#hoard + 1] = (\"x\"):rep(1e7) .. #hoard end\n"
             "    end)\n"
             "    log(\"hoarded \" .. #hoard .. \" strings: \" .. G.tostring(e))\n"
             "  end\n"
             "end\n")


def hoard_then_fail(strings, stopped=False):
    """The third frame's update makes short strings and drops them, then
    keeps 64 KB strings in a global table until no more can be had; the
    fifth frame's update indexes nil. The collection after that error finds
    live data close to the bound and a string table to shrink. How close
    depends on the strings made; stopped: the collector stands still while
    the hoard fills, and 1 KB strings fill what the 64 KB ones left beside
    a reserve of 128 KB, which is then dropped and collected at once: the
    frames up to the fifth have the reserve to draw in, and the shrink's
    block (1 MB) is refused whatever the bound."""
    fill = ("  for _, size in G.ipairs({65536, 1024}) do\n"
            "    local piece = (\"x\"):rep(size - 8)\n"
            "    G.pcall(function()\n"
            "      while true do hoard[#hoard + 1] = piece .. #hoard end\n"
            "    end)\n"
            "  end\n") if stopped else (
            "  local piece = (\"x\"):rep(65536 - 8)\n"
            "  G.pcall(function()\n"
            "    while true do hoard[#hoard + 1] = piece .. #hoard end\n"
            "  end)\n")

    def damage(run):
        broken_data.append_to_game_logic(
            run, "local sampleUpdate = update\n"
                 "function update(dt)\n"
                 "  sampleUpdate(dt)\n"
                 "  if frames == 3 then\n"
                 "    local names = {}\n"
                 "    for i = 1, %d do names[i] = \"n\" .. i end\n"
                 "    names = nil\n"
                 "    hoard = {}\n" % strings
                 + ("    G.collectgarbage()\n    G.collectgarbage(\"stop\")\n"
                    "    local reserve = (\"r\"):rep(131072)\n" if stopped else "")
                 + fill
                 + ("    reserve = nil\n    G.collectgarbage(\"restart\")\n"
                    "    G.collectgarbage()\n" if stopped else "")
                 + "    log(\"hoarded \" .. #hoard .. \" strings\")\n"
                 "  elseif frames == 5 then\n"
                 "    local t = nil; return t.x\n"
                 "  end\n"
                 "end\n")
    return damage


def hoarded_then_failed(strings, stopped=False):
    return Case("an update that keeps all it can after %d strings%s, then indexes nil"
                % (strings, ", the collector stopped" if stopped else ""),
                hoard_then_fail(strings, stopped),
                ["hoarded", "[message box] Error!: ",
                 "attempt to index local 't' (a nil value)"], rc=1, frames=30,
                **exhausting())


CASES = [
    Case("a level file that builds a 1 GB string",
         lambda r: r.write(r.first("levels/level1.lua"), EXHAUST + "\n"),
         ["Level {file}: not enough memory", "level 1 could not be loaded", "sample: title",
          "first frame presented"], rc=0, needs="levels/level1.lua", level=1, **exhausting()),
    Case("a start-up script that builds a 1 GB string",
         lambda r: r.write(r.path("scripts", "starLimits.lua"), EXHAUST + "\n"),
         ["Unable to load lua file sample/scripts/starLimits.lua", "not enough memory",
          "first frame presented"], rc=0, **exhausting()),
    Case("an update that keeps all the memory it can have", hoard_in_update,
         ["hoarded", "strings: not enough memory"], rc=0, frames=30,
         saved='launches == 1 and type(playtime) == "number"', **exhausting()),
    Case("an update that builds a 1 GB string", exhaust_in_update,
         ["exhausting", "not enough memory"], rc=1,
         saved='launches == 1 and type(playtime) == "number"', **exhausting()),
] + [hoarded_then_failed(n) for n in (300000, 500000, 700000)] + [
    hoarded_then_failed(500000, stopped=True)]


if __name__ == "__main__":
    if "--sanitized" in sys.argv:
        print("script_memory: skipped in a sanitizer build: the sanitizers reserve terabytes "
              "of address space at start, so that no address-space limit can apply")
        sys.exit(broken_data.SKIPPED)
    sys.exit(broken_data.main(CASES, __doc__))
