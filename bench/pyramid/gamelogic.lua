-- The physics scene: a pyramid of 300 boxes (1 x 1, laid out at the resting
-- gap) hit by a stone, played through the script host like a level: the
-- world steps at 1/30 s, contacts call birdCollision and blockCollision,
-- removeBlocks runs after each step, the state is written back to Lua and
-- drawGameNative draws every box. After FRAMES frames it logs the frame
-- times: the engine's dt (wall time between frames, sleep included when the
-- frame rate is limited) and the process's CPU time per frame (os.clock:
-- the main thread and the renderer's worker threads, no sleep), then quits.

local G = _G
local res = G.res
local FRAMES = G.tonumber(G.os.getenv("PYRAMID_FRAMES") or "") or 600
local ROWS = 24                 -- 24 + 23 + ... + 1 = 300 boxes
local GAP = 0.15                -- twice the polygon radius less the slop
local PITCH = 1 + GAP

local frames, times, cpu, hits, steps = 0, {}, {}, 0, 0
local lastClock = 0
zoomLevel = 0.8

function updateValues() end
function calculatePlaytime() end
function gamePaused() end
function gameResumed() end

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

-- Mean, median and worst of a list, in milliseconds.
local function summary(list)
  G.table.sort(list)
  local sum = 0
  for _, t in G.ipairs(list) do
    sum = sum + t
  end
  return G.string.format("mean %.2f median %.2f worst %.2f ms", 1000 * sum / #list,
                         1000 * list[G.math.floor(#list / 2) + 1], 1000 * list[#list])
end

function update(dt)
  frames = frames + 1
  local now = G.os.clock()
  -- The first frames still wait for the window and the textures.
  if frames > 5 then
    times[#times + 1] = dt
    cpu[#cpu + 1] = now - lastClock
  end
  lastClock = now
  drawGameNative()
  if frames >= FRAMES then
    print(G.string.format("pyramid: %d frames, %d steps, %d contacts; frame dt %s; cpu per frame %s\n",
                          #times, steps, hits, summary(times), summary(cpu)))
    requestExit()
  end
end
