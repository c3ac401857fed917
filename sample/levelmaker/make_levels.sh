#!/bin/sh
# Writes the sample's levels with the game's own saveLevel:
#
#     sample/levelmaker/make_levels.sh TREBUCHET OUT
#
# runs the program TREBUCHET on the layouts of gamelogic.lua (beside this
# file) and leaves OUT/levels/level1.lua ... level3.lua. To renew the levels
# in the source tree: make_levels.sh build/release/app/trebuchet /tmp/l &&
# cp /tmp/l/levels/*.lua sample/levels/
set -eu
here=$(cd "$(dirname "$0")" && pwd)
program=$1
out=$(mkdir -p "$2" && cd "$2" && pwd)
mkdir -p "$out/maker" "$out/levels"
cp "$here/gamelogic.lua" "$here/../scripts/blocks.lua" "$here/../scripts/particles.lua" "$out/maker/"
: > "$out/maker/starLimits.lua"
: > "$out/maker/loadlist.lua"
cat > "$out/config.lua" <<END
name = "Level maker"
datapath = "$out"
scriptPath = "maker"
levelPath = "levels"
END
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
run() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1024x768x24" "$@"; fi
}
TREBUCHET_HEADLESS=1 SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$home" run "$program" "$out/config.lua"
for n in 1 2 3; do
  [ -s "$out/levels/level$n.lua" ] || { echo "make_levels: level$n.lua not written" >&2; exit 1; }
done
