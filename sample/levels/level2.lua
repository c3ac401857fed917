world = {
    lightPlank04 = {
        y = -1.55,
        x = 25.5,
        name = "lightPlank04",
        angle = 0,
        definition = "lightPlank",

    },
    rockPillar01 = {
        y = -1.65,
        x = 20,
        name = "rockPillar01",
        angle = 0,
        definition = "rockPillar",

    },
    lightSquare05 = {
        y = -2.4499998,
        x = 25.5,
        name = "lightSquare05",
        angle = 0,
        definition = "lightSquare",

    },
    rockSquare08 = {
        y = -2.3,
        x = 30.5,
        name = "rockSquare08",
        angle = 0,
        definition = "rockSquare",

    },
    lightSquare03 = {
        y = -0.65,
        x = 26.9,
        name = "lightSquare03",
        angle = 0,
        definition = "lightSquare",

    },
    ground = {
        y = 2,
        x = 30,
        name = "ground",
        angle = 0,
        definition = "ground",

    },
    lantern06 = {
        y = -3.6,
        x = 25.5,
        name = "lantern06",
        angle = 0,
        definition = "lantern",

    },
    lightSquare10 = {
        y = -0.65,
        x = 34.3,
        name = "lightSquare10",
        angle = 0,
        definition = "lightSquare",

    },
    rockSlab07 = {
        y = -0.65,
        x = 30.5,
        name = "rockSlab07",
        angle = 0,
        definition = "rockSlab",

    },
    lantern13 = {
        y = -2.4499998,
        x = 35.5,
        name = "lantern13",
        angle = 0,
        definition = "lantern",

    },
    lightPlank12 = {
        y = -1.55,
        x = 35.5,
        name = "lightPlank12",
        angle = 0,
        definition = "lightPlank",

    },
    lightSquare02 = {
        y = -0.65,
        x = 24.1,
        name = "lightSquare02",
        angle = 0,
        definition = "lightSquare",

    },
    rockSquare09 = {
        y = -4.45,
        x = 30.5,
        name = "rockSquare09",
        angle = 0,
        definition = "rockSquare",

    },
    lightSquare11 = {
        y = -0.65,
        x = 36.7,
        name = "lightSquare11",
        angle = 0,
        definition = "lightSquare",

    },

}
counts = {
    stones = 3,

}
doNotWaitForMovingObjects = false
castleCameraData = {
    left = -2,
    right = 38,

}
physicsToWorld = 20
joints = {

}
theme = "desert"
birdCameraData = {
    y = -4.6,
    x = 4,

}
