-- Particle effects for particles.addParticles; loadLevel reads this file
-- into particleTable. Positions and speeds are drawing units (20 per world
-- unit); y grows downward, and particles below the ground line vanish.

particles = {
  woodHit = {sheet = "PARTICLES", sprites = {"splinter1", "splinter2", "splinter3"},
             minVel = -80, maxVel = 80, minAngleVel = -8, maxAngleVel = 8,
             minScaleBegin = 0.8, maxScaleBegin = 1.2, minScaleEnd = 0.4, maxScaleEnd = 0.6,
             lifeTime = 0.6, gravityX = 0, gravityY = 300},
  woodBreak = {sheet = "PARTICLES", sprites = {"splinter1", "splinter2", "splinter3"},
               minVel = -160, maxVel = 160, minAngleVel = -12, maxAngleVel = 12,
               minScaleBegin = 1, maxScaleBegin = 1.6, minScaleEnd = 0.5, maxScaleEnd = 0.8,
               lifeTime = 1.0, gravityX = 0, gravityY = 400},
  rockHit = {sheet = "PARTICLES", sprites = {"chip1", "chip2", "chip3"},
             minVel = -60, maxVel = 60, minAngleVel = -4, maxAngleVel = 4,
             minScaleBegin = 0.8, maxScaleBegin = 1.2, minScaleEnd = 0.5, maxScaleEnd = 0.7,
             lifeTime = 0.5, gravityX = 0, gravityY = 350},
  rockBreak = {sheet = "PARTICLES", sprites = {"chip1", "chip2", "chip3"},
               minVel = -140, maxVel = 140, minAngleVel = -6, maxAngleVel = 6,
               minScaleBegin = 1.2, maxScaleBegin = 2, minScaleEnd = 0.8, maxScaleEnd = 1,
               lifeTime = 1.1, gravityX = 0, gravityY = 450},
  lightHit = {sheet = "PARTICLES", sprites = {"shard1", "shard2", "shard3"},
              minVel = -90, maxVel = 90, minAngleVel = -10, maxAngleVel = 10,
              minScaleBegin = 0.8, maxScaleBegin = 1.2, minScaleEnd = 0.3, maxScaleEnd = 0.5,
              lifeTime = 0.5, gravityX = 0, gravityY = 250},
  lightBreak = {sheet = "PARTICLES", sprites = {"shard1", "shard2", "shard3"},
                minVel = -180, maxVel = 180, minAngleVel = -14, maxAngleVel = 14,
                minScaleBegin = 1, maxScaleBegin = 1.5, minScaleEnd = 0.2, maxScaleEnd = 0.4,
                lifeTime = 0.9, gravityX = 0, gravityY = 300},
  -- Dust grows through four pictures over its lifetime.
  dust = {sheet = "PARTICLES", sprites = {"dust1", "dust2", "dust3", "dust4"},
          animation = "lifeTime",
          minVel = -25, maxVel = 25, minAngleVel = -1, maxAngleVel = 1,
          minScaleBegin = 1, maxScaleBegin = 1.4, minScaleEnd = 1.4, maxScaleEnd = 2,
          lifeTime = 0.8, gravityX = 0, gravityY = -20},
}
