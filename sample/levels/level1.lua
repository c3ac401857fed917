theme = "meadow"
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
  ["stones"] = 2,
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
  ["lantern04"] = {
    ["angle"] = 0,
    ["definition"] = "lantern",
    ["name"] = "lantern04",
    ["x"] = 25,
    ["y"] = -4.45,
  },
  ["lantern06"] = {
    ["angle"] = 0,
    ["definition"] = "lantern",
    ["name"] = "lantern06",
    ["x"] = 29.5,
    ["y"] = -2.8,
  },
  ["lantern11"] = {
    ["angle"] = 0,
    ["definition"] = "lantern",
    ["name"] = "lantern11",
    ["x"] = 34,
    ["y"] = -6.6,
  },
  ["woodPillar01"] = {
    ["angle"] = 0,
    ["definition"] = "woodPillar",
    ["name"] = "woodPillar01",
    ["x"] = 23.4,
    ["y"] = -1.65,
  },
  ["woodPillar02"] = {
    ["angle"] = 0,
    ["definition"] = "woodPillar",
    ["name"] = "woodPillar02",
    ["x"] = 26.6,
    ["y"] = -1.65,
  },
  ["woodPillar07"] = {
    ["angle"] = 0,
    ["definition"] = "woodPillar",
    ["name"] = "woodPillar07",
    ["x"] = 32.4,
    ["y"] = -1.65,
  },
  ["woodPillar08"] = {
    ["angle"] = 0,
    ["definition"] = "woodPillar",
    ["name"] = "woodPillar08",
    ["x"] = 35.6,
    ["y"] = -1.65,
  },
  ["woodPlank03"] = {
    ["angle"] = 0,
    ["definition"] = "woodPlank",
    ["name"] = "woodPlank03",
    ["x"] = 25,
    ["y"] = -3.55,
  },
  ["woodPlank09"] = {
    ["angle"] = 0,
    ["definition"] = "woodPlank",
    ["name"] = "woodPlank09",
    ["x"] = 34,
    ["y"] = -3.55,
  },
  ["woodSquare05"] = {
    ["angle"] = 0,
    ["definition"] = "woodSquare",
    ["name"] = "woodSquare05",
    ["x"] = 29.5,
    ["y"] = -1.15,
  },
  ["woodSquare10"] = {
    ["angle"] = 0,
    ["definition"] = "woodSquare",
    ["name"] = "woodSquare10",
    ["x"] = 34,
    ["y"] = -4.95,
  },
}
