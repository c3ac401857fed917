-- The sample game's logic: a title screen that shows the last key pressed,
-- plays with the wheel zoom and quits on Escape. Unattended runs
-- (TREBUCHET_HEADLESS=1) quit by themselves after TREBUCHET_FRAMES frames
-- (10 when not given).

local G = _G
local res = G.res

zoomLevel = 1
lastKey = ""
frames = 0
playtime = 0
frameLimit = 0

function updateValues()
  frameLimit = 0
  if G.os.getenv("TREBUCHET_HEADLESS") == "1" then
    frameLimit = G.tonumber(G.os.getenv("TREBUCHET_FRAMES") or "") or 10
  end
end

function createStartUpAssets()
  for _, file in G.ipairs(startUpAssets.sheets) do
    res.createSpriteSheet(imagePath .. "/" .. file)
  end
  res.createBitmapFont(fontPath .. "/" .. startUpAssets.font)
  res.useFont("font")
  res.createTextGroupSet(localizationPath .. "/" .. startUpAssets.texts)
  setBGColor(24, 32, 48)
  settings.launches = (settings.launches or 0) + 1
end

function gamePaused()
  print("sample: paused\n")
end

function gameResumed()
  print("sample: resumed\n")
end

function resolutionChanged(width, height)
  print("sample: resolution " .. width .. " x " .. height .. "\n")
end

function calculatePlaytime()
  settings.playtime = (settings.playtime or 0) + playtime
end

local function drawTitle(cx)
  res.drawString("TEXTS_BASIC", "title", cx, 120, "VCENTER", "HCENTER")
  res.drawString("TEXTS_BASIC", "hint", cx, 150, "VCENTER", "HCENTER")
  for i = -3, 3 do
    res.drawSprite("", "block", cx + i * 34, 300)
  end
  res.drawSprite("", "stone", cx, 260 - 20 * (zoomLevel - 1))
  res.drawString("TEXTS_BASIC", "keys", cx - 10, 400, "VCENTER", "RIGHT")
  -- An id that no text group holds draws as itself.
  res.drawString("", lastKey, cx + 10, 400, "VCENTER", "LEFT")
  res.drawString("TEXTS_BASIC", "quit", cx, 560, "VCENTER", "HCENTER")
end

function update(dt)
  playtime = playtime + dt
  for name, down in G.pairs(keyPressed) do
    if down then
      lastKey = name
    end
  end
  if cursor.wheelTriggered then
    cursor.wheelTriggered = false
  end
  drawTitle(screenWidth / 2)
  frames = frames + 1
  if frames == 1 then
    print("sample: first frame\n")
  end
  if keyPressed.ESCAPE or (frameLimit > 0 and frames >= frameLimit) then
    requestExit()
  end
end
