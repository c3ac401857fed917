particles = {
    smoke = { gravityX = 0, gravityY = -10, minVel = -5, maxVel = 5, minAngleVel = 0,
        maxAngleVel = 0, minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 2,
        maxScaleEnd = 2, lifeTime = 0/0, sheet = "PARTICLES", animation = "lifeTime",
        sprites = { "SMOKE_1", "SMOKE_2" } },
}
