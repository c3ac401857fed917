#!/usr/bin/env python3
"""Packs files into data files and writes the bundle index that lists them.

make_bundle.py SRC OUT [options] NAME...

  SRC    the folder that holds the loose files: a game's data folder
  OUT    the folder to write; it becomes the packed game's data folder, the
         one the configuration script's "datapath" names (made when missing)
  NAME   a file to pack, as a path relative to SRC with '/' separators; the
         game opens it by the same path relative to its data folder

Each NAME is appended to one of the data files OUT/pack0.dat ...
OUT/pack<N-1>.dat, in turn, with no gap, and OUT/bundleIndex.idx gets the
record "pack<i>.dat,NAME,offset,size" for it. Nothing else is written; the
tool prints one line "packed <files> <data files>".

At start the engine reads bundleIndex.idx from the data folder. From then on
every file the game opens in its data folder (scripts, pictures, sounds,
resource files, levels) comes from the packs when the index lists it, else
from the folder. Without the index every file is read loose. The
configuration script is read before, so it stays a loose file; it may lie in
OUT itself. For example, the minimal game of docs/scripting.md:

    python3 tools/make_bundle.py build/release/app/minimal build/release/app/packed \\
      scripts/starLimits.lua scripts/loadlist.lua scripts/gamelogic.lua
    sed 's/datapath = "minimal"/datapath = "packed"/' docs/minimal/config.lua \\
      > build/release/app/packed/config.lua
    build/release/app/trebuchet packed/config.lua

The options below make the index in the other forms the engine reads (for
its tests).
"""
import argparse
import os
import sys


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[1],
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("src", help="the folder of the loose files")
    ap.add_argument("out", help="the data folder to write")
    ap.add_argument("names", nargs="+", help="the files to pack, relative to SRC")
    ap.add_argument("--parts", type=int, default=1, help="number of data files (default 1)")
    ap.add_argument("--crlf", action="store_true", help='end the index lines in "\\r\\n"')
    ap.add_argument("--double-comma", action="store_true",
                    help='separate the data file and the file name by ",,"')
    ap.add_argument("--repeat", metavar="NAME",
                    help="list NAME twice: first with the byte range of another packed file, "
                         "then with its own (the later record counts)")
    ap.add_argument("--backslash", action="store_true",
                    help="write the file names with '\\' separators")
    ap.add_argument("--index", default="bundleIndex.idx",
                    help="index file name (default bundleIndex.idx)")
    args = ap.parse_args(argv)
    if args.parts < 1:
        ap.error("--parts must be at least 1")
    if args.repeat is not None and args.repeat not in args.names:
        ap.error("--repeat names a file that is not packed")
    if args.repeat is not None and len(args.names) < 2:
        ap.error("--repeat needs a second file")

    os.makedirs(args.out, exist_ok=True)
    packs = [bytearray() for _ in range(args.parts)]
    records = []  # (data file, name, offset, size)
    for i, name in enumerate(args.names):
        with open(os.path.join(args.src, name), "rb") as f:
            data = f.read()
        part = i % args.parts
        records.append(("pack%d.dat" % part, name, len(packs[part]), len(data)))
        packs[part] += data
    for part, data in enumerate(packs):
        with open(os.path.join(args.out, "pack%d.dat" % part), "wb") as f:
            f.write(data)

    if args.repeat is not None:
        own = next(r for r in records if r[1] == args.repeat)
        other = next(r for r in records if r[1] != args.repeat)
        records.remove(own)
        records.insert(0, (other[0], own[1], other[2], other[3]))
        records.append(own)

    end = "\r\n" if args.crlf else "\n"
    sep = ",," if args.double_comma else ","
    lines = []
    for data_file, name, offset, size in records:
        if args.backslash:
            name = name.replace("/", "\\")
        lines.append("%s%s%s,%d,%d%s" % (data_file, sep, name, offset, size, end))
    with open(os.path.join(args.out, args.index), "wb") as f:
        f.write("".join(lines).encode("latin-1"))
    print("packed %d %d" % (len(args.names), args.parts))


if __name__ == "__main__":
    main(sys.argv[1:])
