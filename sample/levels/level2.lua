world = {
    lightSquare04 = {
        y = -0.65,
        x = 28.9,
        name = "lightSquare04",
        angle = 0,
        definition = "lightSquare",

    },
    rockSlab08 = {
        y = -0.65,
        x = 33,
        name = "rockSlab08",
        angle = 0,
        definition = "rockSlab",

    },
    woodPlank11 = {
        y = -4.7000003,
        x = 33,
        name = "woodPlank11",
        angle = 0,
        definition = "woodPlank",

    },
    rockPillar16 = {
        y = -1.65,
        x = 36.5,
        name = "rockPillar16",
        angle = 0,
        definition = "rockPillar",

    },
    lantern07 = {
        y = -3.6,
        x = 27.5,
        name = "lantern07",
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
    lantern15 = {
        y = -7.4000006,
        x = 33,
        name = "lantern15",
        angle = 0,
        definition = "lantern",

    },
    rockPillar01 = {
        y = -1.65,
        x = 23,
        name = "rockPillar01",
        angle = 0,
        definition = "rockPillar",

    },
    rockSquare02 = {
        y = -4.3,
        x = 23,
        name = "rockSquare02",
        angle = 0,
        definition = "rockSquare",

    },
    lightSquare06 = {
        y = -2.4499998,
        x = 27.5,
        name = "lightSquare06",
        angle = 0,
        definition = "lightSquare",

    },
    lightSquare03 = {
        y = -0.65,
        x = 26.1,
        name = "lightSquare03",
        angle = 0,
        definition = "lightSquare",

    },
    rockPillar18 = {
        y = -4.8,
        x = 30.2,
        name = "rockPillar18",
        angle = 0,
        definition = "rockPillar",

    },
    lightSquare12 = {
        y = -5.6000004,
        x = 31.8,
        name = "lightSquare12",
        angle = 0,
        definition = "lightSquare",

    },
    woodPillar09 = {
        y = -2.8,
        x = 31.4,
        name = "woodPillar09",
        angle = 0,
        definition = "woodPillar",

    },
    lightPlank14 = {
        y = -6.5000005,
        x = 33,
        name = "lightPlank14",
        angle = 0,
        definition = "lightPlank",

    },
    woodPillar10 = {
        y = -2.8,
        x = 34.6,
        name = "woodPillar10",
        angle = 0,
        definition = "woodPillar",

    },
    rockPillar17 = {
        y = -1.65,
        x = 30.2,
        name = "rockPillar17",
        angle = 0,
        definition = "rockPillar",

    },
    lightPlank05 = {
        y = -1.55,
        x = 27.5,
        name = "lightPlank05",
        angle = 0,
        definition = "lightPlank",

    },
    lightSquare13 = {
        y = -5.6000004,
        x = 34.2,
        name = "lightSquare13",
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
