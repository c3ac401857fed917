theme = "desert"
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
  ["ground"] = {
    ["angle"] = 0,
    ["definition"] = "ground",
    ["name"] = "ground",
    ["x"] = 30,
    ["y"] = 2,
  },
  ["lantern07"] = {
    ["angle"] = 0,
    ["definition"] = "lantern",
    ["name"] = "lantern07",
    ["x"] = 27.5,
    ["y"] = -3.6,
  },
  ["lantern15"] = {
    ["angle"] = 0,
    ["definition"] = "lantern",
    ["name"] = "lantern15",
    ["x"] = 32.5,
    ["y"] = -7.4,
  },
  ["lightPlank05"] = {
    ["angle"] = 0,
    ["definition"] = "lightPlank",
    ["name"] = "lightPlank05",
    ["x"] = 27.5,
    ["y"] = -1.55,
  },
  ["lightPlank14"] = {
    ["angle"] = 0,
    ["definition"] = "lightPlank",
    ["name"] = "lightPlank14",
    ["x"] = 32.5,
    ["y"] = -6.5,
  },
  ["lightSquare03"] = {
    ["angle"] = 0,
    ["definition"] = "lightSquare",
    ["name"] = "lightSquare03",
    ["x"] = 26.1,
    ["y"] = -0.65,
  },
  ["lightSquare04"] = {
    ["angle"] = 0,
    ["definition"] = "lightSquare",
    ["name"] = "lightSquare04",
    ["x"] = 28.9,
    ["y"] = -0.65,
  },
  ["lightSquare06"] = {
    ["angle"] = 0,
    ["definition"] = "lightSquare",
    ["name"] = "lightSquare06",
    ["x"] = 27.5,
    ["y"] = -2.45,
  },
  ["lightSquare12"] = {
    ["angle"] = 0,
    ["definition"] = "lightSquare",
    ["name"] = "lightSquare12",
    ["x"] = 31.3,
    ["y"] = -5.6,
  },
  ["lightSquare13"] = {
    ["angle"] = 0,
    ["definition"] = "lightSquare",
    ["name"] = "lightSquare13",
    ["x"] = 33.7,
    ["y"] = -5.6,
  },
  ["rockPillar01"] = {
    ["angle"] = 0,
    ["definition"] = "rockPillar",
    ["name"] = "rockPillar01",
    ["x"] = 23,
    ["y"] = -1.65,
  },
  ["rockPillar16"] = {
    ["angle"] = 0,
    ["definition"] = "rockPillar",
    ["name"] = "rockPillar16",
    ["x"] = 36.5,
    ["y"] = -1.65,
  },
  ["rockSlab08"] = {
    ["angle"] = 0,
    ["definition"] = "rockSlab",
    ["name"] = "rockSlab08",
    ["x"] = 32.5,
    ["y"] = -0.65,
  },
  ["rockSquare02"] = {
    ["angle"] = 0,
    ["definition"] = "rockSquare",
    ["name"] = "rockSquare02",
    ["x"] = 23,
    ["y"] = -4.3,
  },
  ["woodPillar09"] = {
    ["angle"] = 0,
    ["definition"] = "woodPillar",
    ["name"] = "woodPillar09",
    ["x"] = 30.9,
    ["y"] = -2.8,
  },
  ["woodPillar10"] = {
    ["angle"] = 0,
    ["definition"] = "woodPillar",
    ["name"] = "woodPillar10",
    ["x"] = 34.1,
    ["y"] = -2.8,
  },
  ["woodPlank11"] = {
    ["angle"] = 0,
    ["definition"] = "woodPlank",
    ["name"] = "woodPlank11",
    ["x"] = 32.5,
    ["y"] = -4.7,
  },
}
