world = {
    rockSlab08 = {
        y = -7.6000004,
        x = 30,
        name = "rockSlab08",
        angle = 0,
        definition = "rockSlab",

    },
    lantern09 = {
        y = -8.75,
        x = 30,
        name = "lantern09",
        angle = 0,
        definition = "lantern",

    },
    lightSquare10 = {
        y = -0.65,
        x = 29,
        name = "lightSquare10",
        angle = 0,
        definition = "lightSquare",

    },
    boulder02 = {
        y = -2.1999998,
        x = 24,
        name = "boulder02",
        angle = 0,
        definition = "boulder",

    },
    lantern13 = {
        y = -1.8,
        x = 31.2,
        name = "lantern13",
        angle = 0,
        definition = "lantern",

    },
    rockSquare14 = {
        y = -1.15,
        x = 36,
        name = "rockSquare14",
        angle = 0,
        definition = "rockSquare",

    },
    woodLong05 = {
        y = -3.5500002,
        x = 30,
        name = "woodLong05",
        angle = 0,
        definition = "woodLong",

    },
    ground = {
        y = 2,
        x = 30,
        name = "ground",
        angle = 0,
        definition = "ground",

    },
    rockPillar03 = {
        y = -1.65,
        x = 27.4,
        name = "rockPillar03",
        angle = 0,
        definition = "rockPillar",

    },
    rockPillar06 = {
        y = -5.4500003,
        x = 28.6,
        name = "rockPillar06",
        angle = 0,
        definition = "rockPillar",

    },
    rockPillar04 = {
        y = -1.65,
        x = 32.6,
        name = "rockPillar04",
        angle = 0,
        definition = "rockPillar",

    },
    lightBall11 = {
        y = -1.6999999,
        x = 29,
        name = "lightBall11",
        angle = 0,
        definition = "lightBall",

    },
    woodSquare15 = {
        y = -3.3000002,
        x = 36,
        name = "woodSquare15",
        angle = 0,
        definition = "woodSquare",

    },
    rockSlab01 = {
        y = -0.65,
        x = 24,
        name = "rockSlab01",
        angle = 0,
        definition = "rockSlab",

    },
    rockPillar07 = {
        y = -5.4500003,
        x = 31.4,
        name = "rockPillar07",
        angle = 0,
        definition = "rockPillar",

    },
    lightSquare12 = {
        y = -0.65,
        x = 31.2,
        name = "lightSquare12",
        angle = 0,
        definition = "lightSquare",

    },
    lantern16 = {
        y = -4.9500003,
        x = 36,
        name = "lantern16",
        angle = 0,
        definition = "lantern",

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
theme = "dusk"
birdCameraData = {
    y = -4.6,
    x = 4,

}
