-- Lays out the sample's three levels and writes them with saveLevel into
-- the data folder's levels/ (see make_levels.sh), then quits.
--
-- Blocks are placed at the gap at which stacked shapes come to rest: boxes
-- keep a skin of 0.1 around their outline and settle 0.05 into each other's
-- skin, so a box rests 0.15 above what carries it and a circle 0.05. Laid
-- out touching, they would first push apart.

local G = _G
local BOX_GAP = 0.15
local CIRCLE_GAP = 0.05

local blocks

-- The block definitions, through level loading: it reads blocks.lua into
-- blockTable (there is no level of this name, so it logs "Unable to load
-- level." and builds nothing).
local function readBlocks()
  loadLevel(levelPath .. "/none")
  blocks = blockTable.blocks
end

local world, count

local function newLevel()
  world, count = {}, 0
  -- The ground's top is the line y = 0.
  world.ground = {name = "ground", definition = "ground", x = 30, y = 2, angle = 0}
end

-- A block of definition def centred on x whose outline ends at bottom (the
-- top of what carries it is at on; 0 for the ground). Returns the y at which
-- the next block's support is: the top of this block's outline.
local function put(def, x, on)
  local d = blocks[def]
  local height = d.height or 2 * d.radius
  local bottom = on - (d.shape == "circle" and CIRCLE_GAP or BOX_GAP)
  count = count + 1
  local name = G.string.format("%s%02d", def, count)
  world[name] = {name = name, definition = def, x = x, y = bottom - height / 2, angle = 0}
  return bottom - height
end

-- Two pillars with a plank across them; returns the plank's top.
local function frame(pillar, plank, x, on, spread)
  local top = put(pillar, x - spread, on)
  put(pillar, x + spread, on)
  return put(plank, x, top)
end

local function save(file, theme, stones)
  objects.world = world
  objects.theme = theme
  objects.counts = {stones = stones}
  objects.birdCameraData = {x = 4, y = -4.6}
  objects.castleCameraData = {left = -2, right = 38}
  objects.physicsToWorld = 20
  objects.doNotWaitForMovingObjects = false
  objects.joints = {}
  saveLevel(levelPath .. "/" .. file)
  print("levelmaker: wrote " .. file .. " with " .. count .. " blocks\n")
end

local function level1()
  newLevel()
  local top = frame("woodPillar", "woodPlank", 25, 0, 1.6)
  put("lantern", 25, top)
  top = put("woodSquare", 29.5, 0)
  put("lantern", 29.5, top)
  top = frame("woodPillar", "woodPlank", 34, 0, 1.6)
  top = put("woodSquare", 34, top)
  put("lantern", 34, top)
  save("level1", "meadow", 2)
end

-- Two lanterns that no one stone takes: the first behind a rock guard, on
-- light glass; the second low on glass behind a rock wall that stands
-- above it, far enough that the wall's falling blocks miss it, so that it
-- takes a lob of its own.
local function level2()
  newLevel()
  put("rockPillar", 20, 0)
  local top = frame("lightSquare", "lightPlank", 25.5, 0, 1.4)
  top = put("lightSquare", 25.5, top)
  put("lantern", 25.5, top)
  top = put("rockSlab", 30.5, 0)
  top = put("rockSquare", 30.5, top)
  put("rockSquare", 30.5, top)
  top = frame("lightSquare", "lightPlank", 35.5, 0, 1.2)
  put("lantern", 35.5, top)
  save("level2", "desert", 3)
end

-- The gatehouse stands on rock pillars, so that one stone does not bring
-- it down; the third lantern sits on a rock tower of its own.
local function level3()
  newLevel()
  local top = put("rockSlab", 24, 0)
  put("boulder", 24, top)
  top = frame("rockPillar", "woodLong", 30, 0, 2.6)
  top = frame("rockPillar", "rockSlab", 30, top, 1.4)
  put("lantern", 30, top)
  top = put("lightSquare", 29, 0)
  put("lightBall", 29, top)
  top = put("lightSquare", 31.2, 0)
  put("lantern", 31.2, top)
  top = put("rockSquare", 36, 0)
  top = put("woodSquare", 36, top)
  put("lantern", 36, top)
  save("level3", "dusk", 3)
end

function updateValues() end
function calculatePlaytime() end
function gamePaused() end
function gameResumed() end

function createStartUpAssets()
  readBlocks()
  level1()
  level2()
  level3()
end

function update()
  requestExit()
end
