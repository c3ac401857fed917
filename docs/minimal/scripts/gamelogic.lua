-- Three boxes fall onto the ground and a ball rolls into them; a click
-- drops one more box at the mouse, the wheel zooms, Escape quits. It then
-- logs where the boxes are; unattended (TREBUCHET_HEADLESS=1) it does so
-- and quits once all rests.
local G = _G
local PX = 20           -- screen pixels per world unit at zoom 1
local GROUND = 480      -- screen row of world y = 0 (y grows downward)
local count, frames, hits, zoom = 0, 0, 0, 1
zoomLevel = 1           -- the wheel's zoom: read from the first notch on

local function screen(x, y) return x * PX * zoom, GROUND + y * PX * zoom end

local function drop(x, y)
  count = count + 1
  createBox("box" .. count, "", x, y, 2, 2, 1, 0.6, 0.1, true, false, 1)
  objects.world["box" .. count].material = "wood"   -- the ball may touch it
end

function updateValues() end            -- after gamelogic.lua has run
function createStartUpAssets()         -- once, before the first frame
  objects.world, objects.joints = {}, {}
  scoreTable = {blocks = {score = 0}}  -- raised by block damage
  blockTable = {damageFactors = {ball = {damageMultiplier = {}, velocityMultiplier = {}}}}
  setBGColor(40, 60, 90)
  createBox("ground", "", 20, 1, 40, 2, 0, 0.8, 0, true, false, 0)
  objects.world.ground.material = "stone"
  setLevelLimits(0, 0, 40, 0)          -- else all away from x = 0 is "frozen"
  drop(17, -8); drop(20, -11); drop(23, -14)
  createCircle("ball", "", 5, -3, 0.5, 2, 0.5, 0.2, true, 1)  -- a projectile
  objects.world.ball.damageFactors = "ball"
  setVelocity("ball", 15, 0)
  setPhysicsEnabled(true)
end
function removeBlocks() end            -- after every physics step
function blockCollision(a, b, damage, damaged) end
function birdCollision(a, b, impact, damage) hits = hits + 1 end
function gamePaused() setPhysicsEnabled(false) end
function gameResumed() setPhysicsEnabled(true) end
function resolutionChanged(width, height) end
function calculatePlaytime() end       -- at the end, before settings.lua is saved

local function report(how)
  for i = 1, count do
    local box = objects.world["box" .. i]
    print(G.string.format("minimal: box%d rests at %.2f %.2f, frozen %s\n",
                          i, box.x, box.y, G.tostring(box.frozen == true)))
  end
  print(G.string.format("minimal: %s after %d frames, %d hits, zoom %.2f\n",
                        how, frames, hits, zoom))
  requestExit()
end

function update(dt)
  frames = frames + 1
  if zoomLevel ~= zoom then            -- the wheel moved it
    zoom = G.math.max(0.5, G.math.min(2, zoomLevel))
    zoomLevel = zoom
    setWorldScale(zoom)                -- each frame it moves: the reads end
  end
  if keyPressed.ESCAPE then report("quit") end
  if keyPressed.LBUTTON and cursor.y < GROUND then
    drop(cursor.x / (PX * zoom), (cursor.y - GROUND) / (PX * zoom))
  end
  drawRect(0.3, 0.5, 0.2, 1, 0, GROUND, screenWidth, screenHeight, false)
  local function line(name, x1, y1, x2, y2)    -- body-local points
    x1, y1 = screen(getWorldPoint(name, x1, y1))
    x2, y2 = screen(getWorldPoint(name, x2, y2))
    drawLine2D(x1, y1, x2, y2, 2, 240, 200, 120, 255)
  end
  for i = 1, count do
    local name = "box" .. i
    line(name, 1, 1, -1, 1); line(name, -1, 1, -1, -1)
    line(name, -1, -1, 1, -1); line(name, 1, -1, 1, 1)
  end
  line("ball", -0.5, 0, 0.5, 0); line("ball", 0, -0.5, 0, 0.5)
  if not hasAwakeObjects and G.os.getenv("TREBUCHET_HEADLESS") == "1" then
    report("at rest")
  end
end
