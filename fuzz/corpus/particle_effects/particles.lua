particles = {
    woodSplinter = {
        gravityX = 0,
        gravityY = 300,
        minVel = -120,
        maxVel = 120,
        minAngleVel = -6,
        maxAngleVel = 6,
        minScaleBegin = 0.6,
        maxScaleBegin = 1,
        minScaleEnd = 0.2,
        maxScaleEnd = 0.4,
        lifeTime = 1.2,
        sheet = "PARTICLES",
        sprites = {
            "SPLINTER_1","SPLINTER_2","SPLINTER_3"
        },

    },
    dust = {
        gravityX = 10,
        gravityY = -20,
        minVel = -15,
        maxVel = 15,
        minAngleVel = 0,
        maxAngleVel = 0,
        minScaleBegin = 0.5,
        maxScaleBegin = 0.5,
        minScaleEnd = 2,
        maxScaleEnd = 3,
        lifeTime = 0.8,
        sheet = "PARTICLES",
        animation = "lifeTime",
        sprites = {
            "DUST_1","DUST_2","DUST_3","DUST_4"
        },

    },

}
