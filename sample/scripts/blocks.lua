-- Block definitions, level themes and damage factors; loadLevel reads this
-- file into blockTable. Sizes are world units (20 pixels each); a block's
-- sprite is its definition's name, "_cracked" added once it is damaged.

blocks = {
  ground = {shape = "box", width = 200, height = 4, density = 0, friction = 0.9,
            restitution = 0, material = "ground", sprite = ""},
  woodSquare = {shape = "box", width = 2, height = 2, material = "wood", strength = 9},
  woodPlank = {shape = "box", width = 4, height = 0.5, material = "wood", strength = 5},
  woodPillar = {shape = "box", width = 0.5, height = 3, material = "wood", strength = 5},
  woodLong = {shape = "box", width = 6, height = 0.5, material = "wood", strength = 6},
  rockSquare = {shape = "box", width = 2, height = 2, material = "rock", strength = 24},
  rockPillar = {shape = "box", width = 1, height = 3, material = "rock", strength = 20},
  rockSlab = {shape = "box", width = 4, height = 1, material = "rock", strength = 22},
  boulder = {shape = "circle", radius = 1, material = "rock", strength = 30},
  lightSquare = {shape = "box", width = 1, height = 1, material = "light", strength = 2},
  lightPlank = {shape = "box", width = 4, height = 0.5, material = "light", strength = 2.5},
  lantern = {shape = "box", width = 1, height = 1, material = "light", strength = 1.5,
             target = true},
  lightBall = {shape = "circle", radius = 0.5, material = "light", strength = 2},
}

-- Per material: density, friction, restitution, the defence that an impact
-- must pass before it does damage, the points for breaking a block.
materials = {
  wood = {density = 1, friction = 0.7, restitution = 0.1, defence = 0.6, points = 500},
  rock = {density = 2.5, friction = 0.9, restitution = 0.05, defence = 1.5, points = 800},
  light = {density = 0.4, friction = 0.3, restitution = 0.2, defence = 0.2, points = 300},
  ground = {density = 0, friction = 0.9, restitution = 0, defence = 0, points = 0},
}

-- How hard each projectile hits each material, and how much of its speed it
-- keeps after breaking through.
damageFactors = {
  stone = {
    damageMultiplier = {wood = 1.0, rock = 0.7, light = 1.8},
    velocityMultiplier = {wood = 0.7, rock = 0.4, light = 0.95},
  },
}

-- The sky above the level: the thin high clouds in bands, the one sprite
-- drawn at growing scales (a band at scale s is 740 s to 820 s units above
-- the ground), up to the 3,000 units that a tall window zoomed out shows.
local HIGH = {0.75, 1, 1.3, 1.7, 2.2, 2.9, 3.8}

-- The high bands of a theme's sheet, then the layers given.
local function sky(sheet, layers)
  local all = {}
  for i = 1, #HIGH do
    all[i] = {sheet, "clouds_high", 0.05, HIGH[i], true}
  end
  for i = 1, #layers do
    all[#all + 1] = layers[i]
  end
  return all
end

-- Themes: sky and ground colours, background layers {sheet, sprite,
-- parallax, scale, tiled} far to near, foreground layers {sheet, sprite}.
themes = {
  meadow = {
    color = {r = 150, g = 200, b = 235}, groundColor = {r = 107, g = 74, b = 46},
    bgLayers = sky("THEME_MEADOW", {{"THEME_MEADOW", "clouds", 0.2, 1, true},
                                    {"THEME_MEADOW", "far", 0.4}, {"THEME_MEADOW", "near", 0.7, 1}}),
    fgLayers = {{"THEME_MEADOW", "ground"}},
  },
  desert = {
    color = {r = 245, g = 214, b = 160}, groundColor = {r = 156, g = 116, b = 67},
    bgLayers = sky("THEME_DESERT", {{"THEME_DESERT", "clouds", 0.1},
                                    {"THEME_DESERT", "far", 0.3, 1.2}, {"THEME_DESERT", "near", 0.6}}),
    fgLayers = {{"THEME_DESERT", "ground"}},
  },
  dusk = {
    color = {r = 60, g = 52, b = 96}, groundColor = {r = 58, g = 42, b = 34},
    bgLayers = sky("THEME_DUSK", {{"THEME_DUSK", "clouds", 0.15, 1}, {"THEME_DUSK", "far", 0.35},
                                  {"THEME_DUSK", "near", 0.65, 1, true}}),
    fgLayers = {{"THEME_DUSK", "ground"}},
  },
}
