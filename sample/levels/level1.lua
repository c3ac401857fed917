world = {
    woodPillar01 = {
        y = -1.65,
        x = 23.4,
        name = "woodPillar01",
        angle = 0,
        definition = "woodPillar",

    },
    woodSquare05 = {
        y = -1.15,
        x = 29.5,
        name = "woodSquare05",
        angle = 0,
        definition = "woodSquare",

    },
    woodPillar02 = {
        y = -1.65,
        x = 26.6,
        name = "woodPillar02",
        angle = 0,
        definition = "woodPillar",

    },
    woodPillar08 = {
        y = -1.65,
        x = 35.6,
        name = "woodPillar08",
        angle = 0,
        definition = "woodPillar",

    },
    lantern06 = {
        y = -2.8000002,
        x = 29.5,
        name = "lantern06",
        angle = 0,
        definition = "lantern",

    },
    woodPlank03 = {
        y = -3.5500002,
        x = 25,
        name = "woodPlank03",
        angle = 0,
        definition = "woodPlank",

    },
    woodPlank09 = {
        y = -3.5500002,
        x = 34,
        name = "woodPlank09",
        angle = 0,
        definition = "woodPlank",

    },
    woodSquare10 = {
        y = -4.9500003,
        x = 34,
        name = "woodSquare10",
        angle = 0,
        definition = "woodSquare",

    },
    woodPillar07 = {
        y = -1.65,
        x = 32.4,
        name = "woodPillar07",
        angle = 0,
        definition = "woodPillar",

    },
    lantern11 = {
        y = -6.6000004,
        x = 34,
        name = "lantern11",
        angle = 0,
        definition = "lantern",

    },
    ground = {
        y = 2,
        x = 30,
        name = "ground",
        angle = 0,
        definition = "ground",

    },
    lantern04 = {
        y = -4.4500003,
        x = 25,
        name = "lantern04",
        angle = 0,
        definition = "lantern",

    },

}
counts = {
    stones = 2,

}
doNotWaitForMovingObjects = false
castleCameraData = {
    left = -2,
    right = 38,

}
physicsToWorld = 20
joints = {

}
theme = "meadow"
birdCameraData = {
    y = -4.6,
    x = 4,

}
