#!/usr/bin/env python3
"""Makes the sample game's data folder, or its bundle variant.

    make_data.py MAKE_VOLM OUTPUT_DIR
    make_data.py --bundle MAKE_BUNDLE SAMPLE_DIR OUTPUT_DIR

copies the scripts and the levels and writes everything else from our own
recipes: the sprite sheets (painted with ImageMagick, art.py), two bitmap
fonts rendered from DejaVu Sans Bold, the text group set TEXTS_BASIC in
English and Finnish, the sound effects and rolling loops (sox) and the music
loop (sox, encoded as MP3 with lame). The resource files are written by the
fixture maker MAKE_VOLM.

The second form packs every file of a made SAMPLE_DIR (but its config.lua)
into two data files with their bundleIndex.idx (the bundle maker
MAKE_BUNDLE) and writes config_bundle.lua beside OUTPUT_DIR, the sample's
configuration on that folder. No loose file is left: the game reads every
script, gamelogic.lua included, from the packs.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import art

HERE = os.path.dirname(os.path.abspath(__file__))
FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
RATE = "22050"     # every sound, and the audio output the scripts open

# Block pictures: (name, shape, width or radius, height, material), in world
# units; the same list as blockTable.blocks in scripts/blocks.lua.
BLOCKS = [
    ("woodSquare", "box", 2, 2, "wood"), ("woodPlank", "box", 4, 0.5, "wood"),
    ("woodPillar", "box", 0.5, 3, "wood"), ("woodLong", "box", 6, 0.5, "wood"),
    ("rockSquare", "box", 2, 2, "rock"), ("rockPillar", "box", 1, 3, "rock"),
    ("rockSlab", "box", 4, 1, "rock"), ("boulder", "circle", 1, 0, "rock"),
    ("lightSquare", "box", 1, 1, "light"), ("lightPlank", "box", 4, 0.5, "light"),
    ("lantern", "box", 1, 1, "light"), ("lightBall", "circle", 0.5, 0, "light"),
]

# Theme colours: far hills, near hills, clouds, grass, soil.
THEMES = {
    "THEME_MEADOW": ("#7FB36A", "#4E8C45", "#FFFFFFE0", "#5DAA3C", "#6B4A2E"),
    "THEME_DESERT": ("#E0B77A", "#C99A55", "#FFF6E6D0", "#D8B56A", "#9C7443"),
    "THEME_DUSK": ("#5A4A7A", "#3B305A", "#C8B8E8A0", "#3E6B4A", "#3A2A22"),
}

TEXTS = [
    ("title", "Trebuchet", "Trebuchet"),
    ("hint", "Choose a level with the mouse", "Valitse kenttä hiirellä"),
    ("level1", "1. Meadow Keep", "1. Niittylinna"),
    ("level2", "2. Desert Tower", "2. Aavikkotorni"),
    ("level3", "3. Dusk Fortress", "3. Hämärälinnake"),
    ("desc1", "A wooden keep on a quiet meadow. Two stones should bring its lanterns down.",
     "Puinen linna hiljaisella niityllä. Kaksi kiveä riittää kaatamaan sen lyhdyt."),
    ("desc2", "Rock walls shrug off stones, and one stands between the two lanterns; "
     "aim at the light glass below them.",
     "Kiviseinät kestävät iskuja, ja yksi seisoo lyhtyjen välissä; "
     "tähtää niiden alla olevaan lasiin."),
    ("desc3", "The gatehouse stands on rock pillars, its third lantern on a tower of its own. "
     "Boulders roll when they fall.",
     "Porttitorni seisoo kivipylväiden varassa, kolmas lyhty omassa tornissaan. "
     "Lohkareet vierivät pudotessaan."),
    ("controls", "Drag the stone back from the launcher and let go to shoot. "
     "The wheel zooms about the pointer, the arrow keys move the view, "
     "H shows the whole level, P pauses, Esc returns to the menu.",
     "Vedä kiveä taaksepäin heittimestä ja päästä irti. "
     "Rulla zoomaa osoittimen kohdalta, nuolinäppäimet siirtävät näkymää, "
     "H näyttää koko kentän, P pysäyttää, Esc palaa valikkoon."),
    ("keys", "L language   S sound   M music   + - PgUp PgDn volume   Esc quits",
     "L kieli   S äänet   M musiikki   + - PgUp PgDn voimakkuus   Esc pois"),
    ("score", "Score", "Pisteet"),
    ("shots", "Stones", "Kiviä"),
    ("lanterns", "Lanterns", "Lyhtyjä"),
    ("best", "Best", "Paras"),
    ("paused", "Paused", "Tauko"),
    ("pausedhint", "P to continue", "P jatkaa"),
    ("wait", "Wait for the next stone", "Odota seuraavaa kiveä"),
    ("waitfirst", "Wait for the stone", "Odota kiveä"),
    ("laststone", "That was the last stone", "Se oli viimeinen kivi"),
    ("pullback", "Pull the stone back to shoot", "Vedä kiveä taaksepäin heittääksesi"),
    ("missed", "Press on the stone to aim (H shows it)", "Tähtää painamalla kiveä (H näyttää sen)"),
    ("leftwindow", "Let go inside the window to shoot", "Päästä irti ikkunan sisällä"),
    ("resized", "Aim cancelled: the window changed size", "Tähtäys peruttiin: ikkunan koko muuttui"),
    ("loadfailed", "the level could not be loaded", "kenttää ei voitu ladata"),
    ("won", "All lanterns down", "Kaikki lyhdyt alas"),
    ("lost", "Out of stones", "Kivet loppuivat"),
    ("newbest", "New best score!", "Uusi ennätys!"),
    ("stonesleft", "Stones left", "Kiviä jäljellä"),
    ("continue", "Click to continue", "Jatka napsauttamalla"),
    ("soundon", "Sound on", "Äänet päällä"),
    ("soundoff", "Sound off", "Äänet pois"),
    ("musicon", "Music on", "Musiikki päällä"),
    ("musicoff", "Music off", "Musiikki pois"),
    ("volume", "Volume", "Voimakkuus"),
    ("volumemax", "The volume is at its highest", "Voimakkuus on suurimmillaan"),
    ("volumemin", "The volume is at its lowest", "Voimakkuus on pienimmillään"),
    ("language", "English", "Suomi"),
]

CHARS = [chr(c) for c in range(33, 127) if chr(c) != "\\"] + list("ÄÖÅäöå")


# The fonts are made at twice the size the game lays its texts out at and
# drawn scaled down (gamelogic.lua's FONT_SCALE), so that they stay sharp in
# panels scaled up for large windows.
FONT_SCALE = 2


def font_chunk(image, size, out_dir):
    """A bitmap font of CHARS at the point size: its atlas and FONT chunk."""
    labels = ["label:" + ("\\" + c if c in "@\\" else c) for c in CHARS]
    trace = subprocess.run(["convert", "-debug", "annotate", "-font", FONT_FILE, "-pointsize", str(size)]
                           + labels + ["null:"], capture_output=True, text=True, check=True).stderr
    advances = [int(round(float(a))) for a in re.findall(r"origin: ([0-9.]+)", trace)][::2]
    ascent = int(re.search(r"ascent: ([0-9.]+)", trace).group(1))
    descent = -int(re.search(r"descent: (-?[0-9.]+)", trace).group(1))
    if len(advances) != len(CHARS):
        sys.exit("make_data: %d glyph metrics for %d characters" % (len(advances), len(CHARS)))
    height = ascent + descent
    width, columns = 512, 0
    glyphs, ops, x, y = [], [], 0, 0
    for c, advance in zip(CHARS, advances):
        if x + advance + 2 > width:
            x, y = 0, y + height + 2
        quoted = '"%s"' % c if c != '"' else "'\"'"
        ops.append("text %d,%d %s" % (x, y + ascent, quoted))
        glyphs.append({"code": ord(c), "x": x, "y": y, "width": advance, "height": height,
                       "baseline": ascent})
        x += advance + 2
        columns += 1
    # The space: an empty cell of a third of the size, after the last glyph
    # (2 pixels from it, as glyphs are from each other).
    space = max(4, size // 3)
    if x + space > width:
        x, y = 0, y + height + 2
    glyphs.append({"code": 32, "x": x, "y": y, "width": space, "height": height, "baseline": ascent})
    rows = 1
    while rows < y + height:
        rows *= 2
    subprocess.run(["convert", "-size", "%dx%d" % (width, rows), "xc:none", "-font", FONT_FILE,
                    "-pointsize", str(size), "-fill", "white", "-stroke", "none", "-draw", "\n".join(ops)]
                   + art.PREMULTIPLIED + ["PNG32:" + os.path.join(out_dir, "fonts", image)], check=True)
    # The cells are the font's own advances, its spacing included: no
    # tracking, since the engine measures a text as its glyphs' widths alone
    # and would place centred and right-aligned lines short of where they end.
    return {"id": "FONT", "image": image, "leading": 2 * FONT_SCALE, "tracking": 0, "glyphs": glyphs}


def sheets(out_dir):
    """The sprite sheets: (file, sheet width, sprites, whether its strips tile)."""
    birds = [art.Sprite("stone", 27, 27, art.ball_painter(27, art.ROCK, 7)),
             art.Sprite("TRAIL_WHITE_1", 7, 7, art.dot(7, "#FFFFFFFF")),
             art.Sprite("TRAIL_WHITE_2", 5, 5, art.dot(5, "#FFFFFFE0")),
             art.Sprite("TRAIL_WHITE_3", 4, 4, art.dot(4, "#FFFFFFC0")),
             # The aiming arc's dots: gold, apart from the last shot's white trail.
             art.Sprite("aim", 6, 6, art.dot(6, "#FFC23AF0")),
             art.Sprite("BIRD_SPECIAL", 13, 13, art.puff),
             art.Sprite("launcher", 60, 100, art.launcher, (30, 30)),
             art.Sprite("star_on", 33, 33, art.star(True)),
             art.Sprite("star_off", 33, 33, art.star(False))]
    result = [("INGAME_BLOCKS", 256, art.block_sprites(BLOCKS), False),
              ("INGAME_BIRDS_1", 128, birds, False),
              ("PARTICLES", 64, art.particle_sprites(), False)]
    result += [(name, 512, art.theme_sprites(colors), True) for name, colors in sorted(THEMES.items())]
    return result


def sox(*args):
    subprocess.run(["sox", "-q"] + list(args), check=True)


# dB every sound effect is kept below its own level: the mixer adds the voices
# of a big collapse (breaks, impacts and rolling at once) and clips their sum.
HEADROOM = 10


def make_sounds(folder):
    def effect(name, seconds, *synth_and_effects):
        # The last two words are the effect's own level: "norm", dB.
        *synth, norm, level = synth_and_effects
        assert norm == "norm"
        sox("-n", "-r", RATE, "-c", "1", "-b", "16", os.path.join(folder, name + ".wav"),
            "synth", str(seconds), *synth, "norm", str(float(level) - HEADROOM))

    effect("impact_wood", 0.25, "brownnoise", "lowpass", "900", "fade", "0", "0.25", "0.22", "norm", "-1")
    effect("impact_rock", 0.3, "brownnoise", "lowpass", "500", "fade", "0", "0.3", "0.27", "norm", "-1")
    effect("impact_light", 0.35, "sine", "1760", "sine", "2637", "fade", "0", "0.35", "0.33", "norm", "-4")
    effect("break_wood", 0.5, "pinknoise", "lowpass", "1800", "fade", "0", "0.5", "0.45", "norm", "-2")
    effect("break_rock", 0.6, "brownnoise", "lowpass", "700", "fade", "0", "0.6", "0.55", "norm", "-1")
    effect("break_light", 0.6, "square", "3000-1200", "fade", "0", "0.6", "0.55", "norm", "-12")
    effect("launch", 0.4, "pinknoise", "bandpass", "600", "300", "fade", "0.05", "0.4", "0.3", "norm", "-1")
    effect("star", 0.4, "sine", "880-1320", "fade", "0", "0.4", "0.3", "norm", "-6")
    effect("wood_rolling", 1.0, "brownnoise", "lowpass", "300", "tremolo", "9", "40", "norm", "-1")
    effect("rock_rolling", 1.0, "brownnoise", "lowpass", "200", "tremolo", "6", "60", "norm", "-1")
    effect("light_rolling", 1.0, "pinknoise", "highpass", "2500", "tremolo", "12", "50", "norm", "-10")

    # The music: a plucked tune over a bass, eight bars, looped by the game.
    tmp = tempfile.mkdtemp()

    def voice(name, notes, seconds, *synth_and_effects):
        parts = []
        for i, note in enumerate(notes.split()):
            parts.append(os.path.join(tmp, "%s%02d.wav" % (name, i)))
            sox("-n", "-r", RATE, "-c", "1", "-b", "16", parts[-1], "synth", str(seconds),
                synth_and_effects[0], note, *synth_and_effects[1:])
        sox(*parts, os.path.join(tmp, name + ".wav"))
        return os.path.join(tmp, name + ".wav")

    try:
        melody = voice("tune", "E4 G4 A4 G4 E4 D4 C4 D4 E4 E4 G4 A4 C5 A4 G4 E4", 0.5,
                       "pluck", "fade", "0", "0.5", "0.2", "gain", "-8")
        low = voice("bass", "C3 C3 A2 A2 F2 F2 G2 G2", 1,
                    "triangle", "fade", "0.02", "1", "0.3", "gain", "-16")
        mixed = os.path.join(tmp, "music.wav")
        sox("-m", melody, low, mixed)
        subprocess.run(["lame", "--quiet", "-m", "m", "-b", "48", "--resample", "22.05", mixed,
                        os.path.join(folder, "music.mp3")], check=True)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def description(out_dir):
    files, images = {}, {}
    for name, width, sprites, tiled in sheets(out_dir):
        records = art.write_sheet(os.path.join(out_dir, "images", name + ".png"), sprites, width, tiled)
        files["images/%s.dat" % name] = {"chunks": [{"id": "SPRT", "image": name + ".png",
                                                     "sprites": records}]}
    files["fonts/font.dat"] = {"chunks": [font_chunk("font.png", 16 * FONT_SCALE, out_dir)]}
    files["fonts/big.dat"] = {"chunks": [font_chunk("big.png", 34 * FONT_SCALE, out_dir)]}
    files["texts/TEXTS_BASIC.dat"] = {"chunks": [{
        "id": "TEXT", "languages": ["en_EN", "fi_FI"], "ids": [t[0] for t in TEXTS],
        "texts": {"en_EN": [t[1] for t in TEXTS], "fi_FI": [t[2] for t in TEXTS]}}]}
    return {"images": images, "files": files}


def make_bundle(make_bundle_py, sample, out):
    names = []
    for folder, _, files in os.walk(sample):
        for f in files:
            name = os.path.relpath(os.path.join(folder, f), sample).replace(os.sep, "/")
            if name not in ("config.lua", ".made"):
                names.append(name)
    shutil.rmtree(out, ignore_errors=True)
    subprocess.run([sys.executable, make_bundle_py, sample, out, "--parts", "2"] + sorted(names),
                   check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(HERE, "config.lua")) as f:
        config = f.read()
    folder = os.path.basename(os.path.normpath(out))
    config = config.replace('datapath = "sample"', 'datapath = "%s"' % folder)
    with open(os.path.join(os.path.dirname(os.path.normpath(out)), "config_bundle.lua"), "w") as f:
        f.write(config)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--bundle":
        make_bundle(*sys.argv[2:])
        return
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    make_volm, out = sys.argv[1], sys.argv[2]
    for folder in ("images", "fonts", "texts", "sounds"):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
        json.dump(description(out), f)
        name = f.name
    try:
        subprocess.run([sys.executable, make_volm, name, out], check=True)
    finally:
        os.unlink(name)
    make_sounds(os.path.join(out, "sounds"))
    shutil.copy(os.path.join(HERE, "config.lua"), out)
    for folder in ("scripts", "levels"):
        shutil.copytree(os.path.join(HERE, folder), os.path.join(out, folder), dirs_exist_ok=True)


if __name__ == "__main__":
    main()
