-- The physics scene: a pyramid of 300 boxes (1 x 1, laid out at the resting
-- gap) hit by a stone, played through the script host like a level: the
-- world steps at 1/30 s, contacts call birdCollision and blockCollision,
-- removeBlocks runs after each step, the state is written back to Lua and
-- drawGameNative draws every box. After FRAMES frames it logs the frame
-- times (the engine's dt, wall time between frames) and quits.

local G = _G
local FRAMES = G.tonumber(G.os.getenv("PYRAMID_FRAMES") or "") or 600
local ROWS = 24                 -- 24 + 23 + ... + 1 = 300 boxes
local GAP = 0.15                -- twice the polygon radius less the slop
local PITCH = 1 + GAP

local frames, times, hits, steps = 0, {}, 0, 0
zoomLevel = 0.8

function updateValues() end
function calculatePlaytime() end

function createStartUpAssets()
  res.createSpriteSheet(imagePath .. "/INGAME_BLOCKS.dat")
  res.createSpriteSheet(imagePath .. "/INGAME_BIRDS_1.dat")
  objects.world = {}
  objects.joints = {}
  scoreTable = {blocks = {score = 0}}
  blockTable = {damageFactors = {stone = {damageMultiplier = {wood = 1},
                                          velocityMultiplier = {wood = 1}}}}
  createBox("ground", "", 0, 5, 80, 10, 0, 0.9, 0, true, false, 1)
  objects.world.ground.material = "ground"
  local n = 0
  for row = 0, ROWS - 1 do
    for i = 0, ROWS - row - 1 do
      n = n + 1
      local name = "box" .. n
      createBox(name, "lightSquare", (i - (ROWS - row - 1) * 0.5) * PITCH,
                -(0.5 + GAP) - row * PITCH, 1, 1, 1, 0.6, 0.1, true, false, 1)
      local t = objects.world[name]
      t.material, t.strength, t.defence = "wood", 1e6, 0
    end
  end
  createCircle("stone", "stone", -25, -3, 0.5, 5, 0.6, 0.2, true, 2)
  objects.world.stone.damageFactors = "stone"
  objects.world.stone.material = "stone"
  setVelocity("stone", 40, 0)
  setWorldScale(0.8)
  setTopLeft(-30 * 20, -680)
  setBGColor(150, 200, 235)
  setPhysicsEnabled(true)
end

function birdCollision(a, b, impact, damage) hits = hits + 1 end
function blockCollision(a, b, damage, damaged) hits = hits + 1 end
function removeBlocks() steps = steps + 1 end

function update(dt)
  frames = frames + 1
  if frames > 1 then
    times[#times + 1] = dt
  end
  drawGameNative()
  if frames >= FRAMES then
    G.table.sort(times)
    local sum = 0
    for _, t in G.ipairs(times) do
      sum = sum + t
    end
    print(G.string.format("pyramid: %d frames, %d steps, %d contacts, frame mean %.3f ms, " ..
                          "median %.3f ms, worst %.3f ms\n", #times, steps, hits,
                          1000 * sum / #times, 1000 * times[G.math.floor(#times / 2) + 1],
                          1000 * times[#times]))
    requestExit()
  end
end
