-- The script folder's particles.lua: every loadLevel runs it into
-- particleTable. particles.addParticles("dust", ...) reads the effect at
-- its first use. Drawing units (20 to a world unit; y grows downward).
particles = {
  dust = {
    minVel = -40, maxVel = 40,         -- x and y speed, each drawn from these
    gravityX = 0, gravityY = 60,       -- added to the speeds every second
    minAngleVel = -3, maxAngleVel = 3, -- spin, radians a second
    minScaleBegin = 0.5, maxScaleBegin = 1,
    minScaleEnd = 0, maxScaleEnd = 0.2,
    lifeTime = 1.5,                    -- seconds
    sheet = "HUD",                     -- the resource example's sheet
    sprites = {"COIN"},                -- one of them drawn at random
  },
}
