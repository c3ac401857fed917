theme = "forest"
birdCameraData = {
    x = -120.5,
    y = -40,
    scale = 0.75,

}
castleCameraData = {
    x = 610,
    y = -80,
    scale = 0.5,

}
physicsToWorld = 20
joints = {
    rope_1 = {
        type = "distance",
        bodyA = "plank_2",
        bodyB = "stone_1",
        anchorA = {
            0,-1.5
        },

    },

}
counts = {
    birds = 3,
    pigs = 2,

}
doNotWaitForMovingObjects = false
world = {
    plank_2 = {
        angle = 1.5707964,
        x = 31.25,
        y = -2.5,
        name = "plank_2",
        definition = "WoodPlank",
        owner = 2,

    },
    stone_1 = {
        angle = 0,
        x = 33,
        y = -6.125,
        name = "stone_1",
        definition = "StoneBlock",
        startNumber = 1,

    },

}
