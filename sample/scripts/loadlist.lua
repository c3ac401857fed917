-- What createStartUpAssets loads, relative to the configured paths: what the
-- title screen shows; levelAssets.sheets load with the first level.
startUpAssets = {
  sheets = {"INGAME_BIRDS_1.dat", "THEME_MEADOW.dat"},
  fonts = {"font.dat", "big.dat"},
  texts = "TEXTS_BASIC.dat",
  sounds = {"impact_wood", "impact_rock", "impact_light", "break_wood", "break_rock",
            "break_light", "launch", "star", "wood_rolling", "rock_rolling", "light_rolling"},
  music = "music.mp3",
}

levelAssets = {
  sheets = {"INGAME_BLOCKS.dat", "PARTICLES.dat", "THEME_DESERT.dat", "THEME_DUSK.dat"},
}

-- The levels in play order: level file (in levelPath), title and description
-- text ids.
levels = {
  {file = "level1", title = "level1", description = "desc1"},
  {file = "level2", title = "level2", description = "desc2"},
  {file = "level3", title = "level3", description = "desc3"},
}
