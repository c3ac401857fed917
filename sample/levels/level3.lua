theme = "dusk"
birdCameraData = {
  ["x"] = 4,
  ["y"] = -4.6,
}
castleCameraData = {
  ["left"] = -2,
  ["right"] = 38,
}
physicsToWorld = 20
joints = {
}
counts = {
  ["stones"] = 3,
}
doNotWaitForMovingObjects = false
world = {
  ["boulder02"] = {
    ["angle"] = 0,
    ["definition"] = "boulder",
    ["name"] = "boulder02",
    ["x"] = 24,
    ["y"] = -2.2,
  },
  ["ground"] = {
    ["angle"] = 0,
    ["definition"] = "ground",
    ["name"] = "ground",
    ["x"] = 30,
    ["y"] = 2,
  },
  ["lantern09"] = {
    ["angle"] = 0,
    ["definition"] = "lantern",
    ["name"] = "lantern09",
    ["x"] = 30,
    ["y"] = -8.75,
  },
  ["lantern13"] = {
    ["angle"] = 0,
    ["definition"] = "lantern",
    ["name"] = "lantern13",
    ["x"] = 31.2,
    ["y"] = -1.8,
  },
  ["lantern16"] = {
    ["angle"] = 0,
    ["definition"] = "lantern",
    ["name"] = "lantern16",
    ["x"] = 35.5,
    ["y"] = -4.95,
  },
  ["lightBall11"] = {
    ["angle"] = 0,
    ["definition"] = "lightBall",
    ["name"] = "lightBall11",
    ["x"] = 29,
    ["y"] = -1.7,
  },
  ["lightSquare10"] = {
    ["angle"] = 0,
    ["definition"] = "lightSquare",
    ["name"] = "lightSquare10",
    ["x"] = 29,
    ["y"] = -0.65,
  },
  ["lightSquare12"] = {
    ["angle"] = 0,
    ["definition"] = "lightSquare",
    ["name"] = "lightSquare12",
    ["x"] = 31.2,
    ["y"] = -0.65,
  },
  ["rockPillar06"] = {
    ["angle"] = 0,
    ["definition"] = "rockPillar",
    ["name"] = "rockPillar06",
    ["x"] = 28.6,
    ["y"] = -5.45,
  },
  ["rockPillar07"] = {
    ["angle"] = 0,
    ["definition"] = "rockPillar",
    ["name"] = "rockPillar07",
    ["x"] = 31.4,
    ["y"] = -5.45,
  },
  ["rockSlab01"] = {
    ["angle"] = 0,
    ["definition"] = "rockSlab",
    ["name"] = "rockSlab01",
    ["x"] = 24,
    ["y"] = -0.65,
  },
  ["rockSlab08"] = {
    ["angle"] = 0,
    ["definition"] = "rockSlab",
    ["name"] = "rockSlab08",
    ["x"] = 30,
    ["y"] = -7.6,
  },
  ["woodLong05"] = {
    ["angle"] = 0,
    ["definition"] = "woodLong",
    ["name"] = "woodLong05",
    ["x"] = 30,
    ["y"] = -3.55,
  },
  ["woodPillar03"] = {
    ["angle"] = 0,
    ["definition"] = "woodPillar",
    ["name"] = "woodPillar03",
    ["x"] = 27.4,
    ["y"] = -1.65,
  },
  ["woodPillar04"] = {
    ["angle"] = 0,
    ["definition"] = "woodPillar",
    ["name"] = "woodPillar04",
    ["x"] = 32.6,
    ["y"] = -1.65,
  },
  ["woodSquare14"] = {
    ["angle"] = 0,
    ["definition"] = "woodSquare",
    ["name"] = "woodSquare14",
    ["x"] = 35.5,
    ["y"] = -1.15,
  },
  ["woodSquare15"] = {
    ["angle"] = 0,
    ["definition"] = "woodSquare",
    ["name"] = "woodSquare15",
    ["x"] = 35.5,
    ["y"] = -3.3,
  },
}
