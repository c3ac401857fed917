-- The sprite scene: 10,000 16 x 16 sprites from one sheet every frame, each
-- a res.drawSprite call from the loop below; the frame that the bare program
-- bench_sprites_bare draws without the engine. It quits after
-- TREBUCHET_FRAMES frames (200 when not given). It marks the end of the
-- 20 warm-up frames and of the last frame, where bench/sprites.py reads the
-- time, and prints the median and mean of the frame times that the host
-- gave it (clamped to 100 ms) after the warm-up:
--     sprites: timing from frame 20
--     sprites: timing to frame 200
--     sprites: 179 frames, median 22.40 ms, mean 22.61 ms

local G = _G
local res = G.res

local SPRITES = 10000
local WARM_UP = 20

local xs, ys, names = {}, {}, {}
local times = {}
local frames = 0
local frameLimit = 200

function createStartUpAssets()
  res.createSpriteSheet(imagePath .. "/" .. startUpAssets.sheet)
  -- x steps by 61 and y by 29, each wrapping within the screen less one
  -- sprite; the sprites take the sheet's four in turn.
  local x, y = 0, 0
  for i = 1, SPRITES do
    xs[i], ys[i] = x, y
    names[i] = "s" .. (i - 1) % 4
    x = x + 61
    if x >= 784 then
      x = x - 784
    end
    y = y + 29
    if y >= 584 then
      y = y - 584
    end
  end
  frameLimit = G.tonumber(G.os.getenv("TREBUCHET_FRAMES") or "") or 200
  setBGColor(24, 32, 48)
end

local function report()
  local sum = 0
  for _, t in G.ipairs(times) do
    sum = sum + t
  end
  G.table.sort(times)
  print(G.string.format("sprites: %d frames, median %.2f ms, mean %.2f ms\n", #times,
                        times[G.math.floor(#times / 2) + 1], sum / #times))
end

-- The host's other calls: nothing to do.
function updateValues()
end

function gamePaused()
end

function gameResumed()
end

function resolutionChanged(width, height)
end

function calculatePlaytime()
end

-- dt is the time of the frame before.
function update(dt)
  frames = frames + 1
  if frames > WARM_UP + 1 then
    times[#times + 1] = dt * 1000
  end
  for i = 1, SPRITES do
    res.drawSprite("", names[i], xs[i], ys[i])
  end
  if frames == WARM_UP then
    print("sprites: timing from frame " .. frames .. "\n")
  end
  if frames >= frameLimit then
    print("sprites: timing to frame " .. frames .. "\n")
    if #times > 0 then
      report()
    end
    requestExit()
  end
end
