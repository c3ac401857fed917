-- The sample game: a title screen with three levels; in a level the player
-- drags a stone back from the launcher and lets go, the stone and the
-- falling blocks damage the blocks, broken blocks give points, and the
-- level ends when its stones are used up or its lanterns are all broken.
-- The title screen's keys and the engine's volume keys save settings.lua as
-- they change a setting; the end of a level saves highscores.lua (the best
-- result and how often the level was played).
--
-- Everything that changes the physics world happens at fixed physics steps
-- (removeBlocks) or while the whole world is asleep, so a shot gives the
-- same result whatever the frame rate.
--
-- Unattended runs (TREBUCHET_HEADLESS=1) quit by themselves after
-- TREBUCHET_FRAMES frames (10 when not given); TREBUCHET_LEVEL=n starts
-- level n at once, and TREBUCHET_QUIT_AT_REST=1 quits when it first rests.

local G = _G
local res = G.res
local particles = G.particles
local math = G.math
local string = G.string

local PX = 20                   -- drawing units per world unit
local GROUND_Y = 500            -- screen row of the ground line at zoom 1
local MAX_PULL = 4.5            -- world units the stone can be drawn back
local LAUNCH_SPEED = 6.5        -- launch speed per world unit of pull
local STONE_RADIUS = 0.6
local SHOT_STEPS = 330          -- a shot ends at the latest after 11 s
local SETTLE_STEPS = 300        -- a level counts as resting after 10 s
local TEXTS = "TEXTS_BASIC"

zoomLevel = 1
frames = 0
playtime = 0
frameLimit = 0
startLevelAtOnce = nil
quitAtRest = false

mode = "title"        -- title, play, over
phase = "settling"    -- in play: settling, ready, aiming, flying
paused = false
steps = 0             -- physics steps since the level was loaded
score = 0

local level, levelIndex
local camera = {x = -40, scale = 1}
local sling = {x = 4, y = -4.6}
local pull = {x = 0, y = 0}
local stoneName, stoneCount = nil, 0
local shotsLeft, targetsLeft = 0, 0
local shotStart, settleStart = 0, 0
local broken, brokenSet, damaged = {}, {}, {}
local lastSoundStep = -10
local restReported = false
local result = {stars = 0, newBest = false}
local starTimer = 0
local starsPlayed = 0
local hovered = nil
local stoneHit = false
local titleTheme = false
local failedLevel, failedTime = nil, 0  -- a level that did not load, named for a while
local savedVolume = nil

local function log(text)
  print("sample: " .. text .. "\n")
end

-- Saves the table name as file of the per-user folder; a save that fails
-- is logged and the game goes on with the table it has.
local function save(file, name)
  local ok, problem = G.pcall(saveLuaFile, file, name, true)
  if not ok then
    log(file .. " not saved: " .. G.tostring(problem))
  end
end

-- The type each per-user setting must have; a value of another type (an
-- edited or damaged settings.lua) is dropped, so that the default is used
-- and saved in its place.
local SETTING_TYPES = {
  launches = "number", playtime = "number", volume = "number",
  audioEnabled = "boolean", music = "boolean", language = "string",
}

local function dropUnusableSettings()
  for name, kind in G.pairs(SETTING_TYPES) do
    local value = settings[name]
    if value ~= nil and G.type(value) ~= kind then
      log("settings.lua: " .. name .. " ignored")
      settings[name] = nil
    end
  end
  local volume = settings.volume
  if volume and not (volume >= 0 and volume <= 1) then
    log("settings.lua: volume ignored")
    settings.volume = nil
  end
end

local function setting(name, default)
  if settings[name] == nil then
    return default
  end
  return settings[name]
end

-- Input and camera ---------------------------------------------------------

local function topLeftY()
  return -GROUND_Y / camera.scale
end

local function toWorld(sx, sy)
  return (sx / camera.scale + camera.x) / PX, (sy / camera.scale + topLeftY()) / PX
end

local function toScreen(wx, wy)
  return (wx * PX - camera.x) * camera.scale, (wy * PX - topLeftY()) * camera.scale
end

local function followZoom()
  if cursor.wheelTriggered then
    cursor.wheelTriggered = false
  end
  if zoomLevel ~= camera.scale then
    local s = math.max(0.5, math.min(2, zoomLevel))
    camera.scale = s
    zoomLevel = s
    setWorldScale(s)
  end
  setTopLeft(camera.x, topLeftY())
end

-- The view at zoom 1, the engine's zoom with it.
local function resetZoom()
  camera.scale = 1
  zoomLevel = 1
  setWorldScale(1)
end

local function worldState()
  setRenderState(-camera.x, -topLeftY(), camera.scale, camera.scale, 0, 0, 0)
end

local function screenState()
  setRenderState(0, 0, 1, 1, 0, 0, 0)
end

-- Sounds -------------------------------------------------------------------

local function play(name, volume, track)
  if setting("audioEnabled", true) then
    res.playAudio(name, volume or 1, false, track or 0)
  end
end

local function startMusic()
  if setting("audioEnabled", true) and setting("music", true)
     and not res.isAudioPlaying("music") then
    res.playAudio("music", 0.5, true, 1)
  end
end

-- Loads the language saved in the settings (the start-up one otherwise).
local function useLanguage(language)
  res.loadLocale(TEXTS, language)
  res.useLocale(language)
  settings.language = language
end

-- Levels -------------------------------------------------------------------

local function definitionOf(name)
  local t = objects.world[name]
  return t and blockTable.blocks[t.definition]
end

-- A block of the level, or a log line when its definition or material is
-- unknown (the level is then played without it).
local function build(entry)
  local d = blockTable.blocks[entry.definition]
  local m = d and blockTable.materials[d.material]
  if not m then
    log("level: " .. G.tostring(entry.name) .. " has an unknown block or material, left out")
    return
  end
  local sprite = d.sprite or entry.definition
  if d.shape == "circle" then
    createCircle(entry.name, sprite, entry.x, entry.y, d.radius, m.density, m.friction,
                 m.restitution, false, 1)
    setMaterial(entry.name, d.material)
  else
    createBox(entry.name, sprite, entry.x, entry.y, d.width, d.height, m.density, m.friction,
              m.restitution, true, false, 1)
  end
  if entry.angle ~= 0 then
    setRotation(entry.name, entry.angle)
  end
  local t = objects.world[entry.name]
  t.definition = entry.definition
  t.material = d.material
  if d.strength then
    t.strength = d.strength
    t.defence = m.defence
  end
  if d.target then
    targetsLeft = targetsLeft + 1
  end
end

local function loadSheets(list)
  for _, file in G.ipairs(list) do
    res.createSpriteSheet(imagePath .. "/" .. file)
  end
end

local function toTitle()
  setPhysicsEnabled(false)
  mode = "title"
  log("title")
end

local function startLevel(index)
  loadSheets(levelAssets.sheets)
  levelIndex = index
  level = levels[index]
  loadLevel(levelPath .. "/" .. level.file)
  local loaded = loadedObjects
  -- A level that did not load (logged by the engine), or one without its
  -- tables, or a blockTable without blocks: back to the title screen.
  if G.type(loaded) ~= "table" or G.type(loaded.world) ~= "table"
     or G.type(loaded.counts) ~= "table" or G.type(loaded.birdCameraData) ~= "table"
     or G.type(loaded.castleCameraData) ~= "table" or G.type(loaded.theme) ~= "string"
     or G.type(blockTable) ~= "table"
     or G.type(blockTable.blocks) ~= "table" or G.type(blockTable.materials) ~= "table" then
    log("level " .. index .. " could not be loaded")
    level, levelIndex = nil, nil
    failedLevel, failedTime = index, 0
    toTitle()
    return
  end
  objects.world = {}
  objects.joints = {}
  objects.theme = loaded.theme
  objects.counts = loaded.counts
  objects.birdCameraData = loaded.birdCameraData
  objects.castleCameraData = loaded.castleCameraData
  objects.physicsToWorld = loaded.physicsToWorld
  scoreTable = {blocks = {score = 0}}
  setTheme(loaded.theme)
  titleTheme = false
  sling.x, sling.y = loaded.birdCameraData.x, loaded.birdCameraData.y
  camera.x = loaded.castleCameraData.left * PX
  resetZoom()
  setLevelLimits(loaded.castleCameraData.left - 10, 0, loaded.castleCameraData.right + 10, 0)
  targetsLeft = 0
  local names = {}
  for name in G.pairs(loaded.world) do
    names[#names + 1] = name
  end
  G.table.sort(names)
  for _, name in G.ipairs(names) do
    build(loaded.world[name])
  end
  shotsLeft = loaded.counts.stones
  stoneName, stoneCount = nil, 0
  pull.x, pull.y = 0, 0
  failedLevel = nil
  broken, brokenSet, damaged = {}, {}, {}
  steps, settleStart = 0, 0
  restReported = false
  mode, phase, paused = "play", "settling", false
  hasAwakeObjects = true
  setPhysicsEnabled(true)
  log("level " .. index .. " started, " .. targetsLeft .. " lanterns, " .. shotsLeft .. " stones")
end

local function levelScore()
  return scoreTable.blocks.score
end

local function addScore(points)
  scoreTable.blocks.score = scoreTable.blocks.score + points
end


-- The best result saved for a level file, or nil. Entries of an edited or
-- damaged highscores.lua count as far as they are numbers.
local function bestOf(file)
  local best = highscores[file]
  if G.type(best) ~= "table" then
    return nil
  end
  local score = G.tonumber(best.score) or 0
  local stars = G.tonumber(best.stars) or 0
  return {score = score, stars = math.max(0, math.min(3, stars))}
end

local function levelOver()
  local total = levelScore() + (targetsLeft == 0 and shotsLeft * 2000 or 0)
  scoreTable.blocks.score = total
  local limits = starTable[level.file]
  local stars = 0
  for i = 1, 3 do
    if total >= limits[i] then
      stars = i
    end
  end
  local best = bestOf(level.file)
  local entry = highscores[level.file]
  local plays = (G.type(entry) == "table" and G.tonumber(entry.plays) or 0) + 1
  result.newBest = not best or total > best.score
  if result.newBest then
    best = {score = total, stars = math.max(stars, best and best.stars or 0)}
  end
  highscores[level.file] = {score = best.score, stars = best.stars, plays = plays}
  save("highscores.lua", "highscores")
  result.stars = stars
  starTimer, starsPlayed = 0, 0
  mode = "over"
  log(string.format("level %d over, score %d, stars %d", levelIndex, total, stars))
end

-- Physics callbacks --------------------------------------------------------

local function markBroken(name)
  local t = objects.world[name]
  if t and G.type(t.strength) == "number" and t.strength < 0 and not brokenSet[name] then
    brokenSet[name] = true
    broken[#broken + 1] = name
  end
end

local function impactSound(material, volume)
  if steps - lastSoundStep >= 3 and volume > 0.05 and blockTable.materials[material] then
    lastSoundStep = steps
    play("impact_" .. (material == "ground" and "rock" or material), math.min(1, volume))
  end
end

function birdCollision(bird, other, impact, damage)
  local t = objects.world[other]
  if not t then
    return
  end
  if damage > 0 then
    addScore(10 * damage)
  end
  if other ~= stoneName and bird == stoneName and phase == "flying" and not stoneHit then
    stoneHit = true
    log("stone hit " .. other)
    local x, y = getWorldPoint(bird, 0, 0)
    addPuffToTrajectory(1, x * PX, y * PX)
  end
  impactSound(t.material, impact / 10)
  if t.material ~= "ground" and impact > 2 then
    local x, y = getWorldPoint(other, 0, 0)
    particles.addParticles(t.material .. "Hit", 3, x * PX, y * PX, 20, 20, 0)
  end
  damaged[other] = true
  markBroken(other)
end

function blockCollision(a, b, damage, wasDamaged)
  if damage > 2 then
    local ta, tb = objects.world[a], objects.world[b]
    local material = (ta and ta.material ~= "ground" and ta.material) or (tb and tb.material)
    impactSound(material, damage / 20)
  end
  damaged[a], damaged[b] = true, true
  markBroken(a)
  markBroken(b)
end

local function removeBroken()
  for _, name in G.ipairs(broken) do
    local t = objects.world[name]
    if t then
      local d = blockTable.blocks[t.definition]
      local x, y = getWorldPoint(name, 0, 0)
      local w = (d.width or 2 * d.radius) * PX
      local h = (d.height or 2 * d.radius) * PX
      particles.addParticles(t.material .. "Break", 10, x * PX, y * PX, w, h, getAngle(name))
      particles.addParticles("dust", 4, x * PX, y * PX, w, h, 0)
      play("break_" .. t.material, 0.9)
      addScore(blockTable.materials[t.material].points + (d.target and 1000 or 0))
      if d.target then
        targetsLeft = targetsLeft - 1
      end
      removeObject(name)
      objects.world[name] = nil
      damaged[name] = nil
      log("broke " .. name)
    end
  end
  broken, brokenSet = {}, {}
  for name in G.pairs(damaged) do
    local t, d = objects.world[name], definitionOf(name)
    if d and d.strength and t.strength < d.strength / 2 and not t.cracked then
      t.cracked = true
      setSprite(name, (d.sprite or t.definition) .. "_cracked")
    end
  end
  damaged = {}
end

local function endShot()
  if stoneName then
    removeObject(stoneName)
    objects.world[stoneName] = nil
    stoneName = nil
  end
  pull.x, pull.y = 0, 0
  phase, settleStart = "settling", steps
  hasAwakeObjects = true
end

function removeBlocks()
  steps = steps + 1
  removeBroken()
  if phase == "flying" then
    if (steps - shotStart) % 2 == 0 and steps - shotStart < 200 and stoneName then
      local x, y = getWorldPoint(stoneName, 0, 0)
      addToTrajectory(1, x * PX, y * PX)
    end
    if steps - shotStart >= SHOT_STEPS then
      endShot()
    end
  elseif phase == "settling" and steps - settleStart >= SETTLE_STEPS then
    hasAwakeObjects = false
  end
end

-- The launch: the stone leaves the sling with a speed that grows with the pull.
local function launch()
  stoneCount = stoneCount + 1
  stoneName = "stone" .. stoneCount
  local x, y = sling.x - pull.x, sling.y - pull.y
  createCircle(stoneName, "stone", x, y, STONE_RADIUS, 4, 0.6, 0.25, true, 2)
  local t = objects.world[stoneName]
  t.damageFactors = "stone"
  t.material = "stone"
  t.definition = "stone"
  setVelocity(stoneName, pull.x * LAUNCH_SPEED, pull.y * LAUNCH_SPEED)
  startNewTrajectory()
  stoneHit = false
  shotsLeft = shotsLeft - 1
  phase, shotStart = "flying", steps
  play("launch", 0.8)
  log(string.format("shot %d: pull %.2f %.2f, %d stones left", stoneCount, pull.x, pull.y,
                    shotsLeft))
  pull.x, pull.y = 0, 0
end

-- Lets go of the stone without a shot: it goes back into the launcher.
local function cancelAim(why)
  if phase == "aiming" then
    phase = "ready"
    pull.x, pull.y = 0, 0
    log("aim cancelled, " .. why)
  end
end

-- Whether the pointer is outside the window or on its outermost pixels:
-- the engine lets go of the held buttons when the pointer leaves the
-- window, and the last position it gives is there.
local function atWindowEdge()
  return cursor.x <= 0 or cursor.y <= 0 or cursor.x >= screenWidth - 1
      or cursor.y >= screenHeight - 1
end

local function aim()
  local wx, wy = toWorld(cursor.x, cursor.y)
  local px, py = sling.x - wx, sling.y - wy
  local length = math.sqrt(px * px + py * py)
  if length > MAX_PULL then
    px, py = px * MAX_PULL / length, py * MAX_PULL / length
  end
  pull.x, pull.y = px, py
end

-- Game flow ----------------------------------------------------------------

local function atRest()
  if phase == "settling" then
    if not restReported then
      restReported = true
      log("level " .. levelIndex .. " at rest after " .. steps .. " steps")
      if quitAtRest then
        requestExit()
      end
    end
    if shotsLeft <= 0 or targetsLeft <= 0 then
      levelOver()
    else
      phase = "ready"
      log("ready, " .. shotsLeft .. " stones left, score " .. levelScore())
    end
  elseif phase == "flying" and steps - shotStart > 15 then
    endShot()
  end
end

local function playInput()
  if keyPressed.P then
    cancelAim("paused")
    paused = not paused
    setPhysicsEnabled(not paused)
    log(paused and "pause on" or "pause off")
  end
  if keyPressed.ESCAPE then
    toTitle()
    return
  end
  if paused then
    return
  end
  if hasAwakeObjects == false then
    atRest()
  end
  if phase == "ready" and keyPressed.LBUTTON then
    local sx, sy = toScreen(sling.x - pull.x, sling.y - pull.y)
    if (cursor.x - sx) ^ 2 + (cursor.y - sy) ^ 2 < 60 * 60 then
      phase = "aiming"
    end
  end
  if phase == "aiming" and not keyHold.LBUTTON and atWindowEdge() then
    cancelAim("the pointer left the window")
  end
  if phase == "aiming" then
    aim()
    if not keyHold.LBUTTON then
      if pull.x * pull.x + pull.y * pull.y > 0.25 then
        launch()
      else
        phase = "ready"
      end
    end
  end
end

-- Drawing ------------------------------------------------------------------

local function panel(x1, y1, x2, y2)
  drawRect(0, 0, 0, 0.45, x1, y1, x2, y2, false)
end

local function text(id, x, y, v, h)
  res.drawString(TEXTS, id, x, y, v or "TOP", h or "LEFT")
end

local function number(n, x, y, v, h)
  res.drawString("", G.tostring(math.floor(n)), x, y, v or "TOP", h or "LEFT")
end

local function drawStars(count, x, y)
  for i = 1, 3 do
    res.drawSprite("INGAME_BIRDS_1", i <= count and "star_on" or "star_off", x + (i - 2) * 36, y)
  end
end

local function drawLauncher()
  worldState()
  res.drawSprite("INGAME_BIRDS_1", "launcher", sling.x * PX, sling.y * PX)
  if phase == "ready" or phase == "aiming" then
    local x, y = sling.x - pull.x, sling.y - pull.y
    if phase == "aiming" then
      -- The path the stone would take: p(t) = p0 + v t + g t^2 / 2.
      local vx, vy = pull.x * LAUNCH_SPEED, pull.y * LAUNCH_SPEED
      for i = 1, 40 do
        local t = i * 0.06
        local px, py = x + vx * t, y + vy * t + 10 * t * t
        if py > 0 then
          break
        end
        res.drawSprite("INGAME_BIRDS_1", "TRAIL_WHITE_3", px * PX, py * PX)
      end
    end
    res.drawSprite("INGAME_BIRDS_1", "stone", x * PX, y * PX)
    if phase == "aiming" then
      screenState()
      local ax, ay = toScreen(sling.x - 0.6, sling.y)
      local bx, by = toScreen(sling.x + 0.6, sling.y)
      local sx, sy = toScreen(x, y)
      drawLine2D(ax, ay, sx, sy, 3, 90, 50, 20, 255)
      drawLine2D(bx, by, sx, sy, 3, 90, 50, 20, 255)
    end
  end
end

local function drawScene()
  followZoom()
  drawBackgroundNative()
  drawGameNative()
  drawLauncher()
  drawForegroundNative()
  screenState()
end

local function drawHud()
  res.useFont("font")
  panel(10, 10, 250, 92)
  text(level.title, 20, 16)
  text("score", 20, 40)
  number(levelScore(), 240, 40, "TOP", "RIGHT")
  text("shots", 20, 64)
  number(math.max(shotsLeft, 0), 240, 64, "TOP", "RIGHT")
  if paused then
    local cx, cy = screenWidth / 2, screenHeight / 2
    drawRect(0, 0, 0, 0.6, cx - 130, cy - 34, cx + 130, cy + 34, false)
    res.useFont("big")
    text("paused", cx, cy, "VCENTER", "HCENTER")
  end
end

local function drawOver()
  local cx, cy = screenWidth / 2, screenHeight / 2
  panel(cx - 190, cy - 150, cx + 190, cy + 130)
  res.useFont("big")
  text("levelover", cx, cy - 120, "TOP", "HCENTER")
  drawStars(math.min(result.stars, starsPlayed), cx, cy - 40)
  number(levelScore(), cx, cy + 10, "TOP", "HCENTER")
  res.useFont("font")
  if result.newBest then
    text("newbest", cx, cy + 58, "TOP", "HCENTER")
  else
    text("best", cx - 8, cy + 58, "TOP", "RIGHT")
    number(bestOf(level.file).score, cx + 8, cy + 58, "TOP", "LEFT")
  end
  text("continue", cx, cy + 96, "TOP", "HCENTER")
end

local function drawWrapped(id, x, y, width)
  clipText(TEXTS, id, width)
  local lineHeight = res.getFontHeight() + 2
  for i, line in G.ipairs(clippedText.lines) do
    res.drawString("", line, x, y + (i - 1) * lineHeight, "TOP", "HCENTER")
  end
  return #clippedText.lines * lineHeight
end

local function levelRow(i)
  return 230 + (i - 1) * 54
end

local function drawTitle()
  local cx = screenWidth / 2
  camera.x = 0
  resetZoom()
  setTopLeft(0, -GROUND_Y)
  if not titleTheme then
    titleTheme = true
    setTheme("meadow")
  end
  drawBackgroundNative()
  drawForegroundNative()
  screenState()
  panel(cx - 200, 92, cx + 200, 148)
  res.useFont("big")
  text("title", cx, 120, "VCENTER", "HCENTER")
  res.useFont("font")
  if failedLevel then
    drawRect(0.5, 0.05, 0.05, 0.8, cx - 240, 152, cx + 240, 178, false)
    res.drawString("", res.getString(TEXTS, levels[failedLevel].title) .. ": "
                   .. res.getString(TEXTS, "loadfailed"), cx, 165, "VCENTER", "HCENTER")
  else
    text("hint", cx, 165, "VCENTER", "HCENTER")
  end
  for i, l in G.ipairs(levels) do
    local y = levelRow(i)
    drawRect(0, 0, 0, hovered == i and 0.6 or 0.35, cx - 220, y - 22, cx + 220, y + 22, false)
    text(l.title, cx - 205, y, "VCENTER", "LEFT")
    local best = bestOf(l.file)
    if best then
      number(best.score, cx + 80, y, "VCENTER", "RIGHT")
      drawStars(best.stars, cx + 160, y)
    end
  end
  local describe = hovered or 1
  panel(cx - 260, 380, cx + 260, 508)
  local used = drawWrapped(levels[describe].description, cx, 392, 500)
  drawWrapped("controls", cx, 398 + used, 500)
  panel(0, 528, screenWidth, screenHeight)
  local settingsLine = res.getString(TEXTS, setting("audioEnabled", true) and "soundon" or "soundoff")
    .. "   " .. res.getString(TEXTS, setting("music", true) and "musicon" or "musicoff")
    .. "   " .. res.getString(TEXTS, "volume") .. " "
    .. math.floor(setting("volume", 1) * 100 + 0.5) .. "%   " .. res.getString(TEXTS, "language")
  res.drawString("", settingsLine, cx, 545, "VCENTER", "HCENTER")
  text("keys", cx, 575, "VCENTER", "HCENTER")
end

local function titleInput(dt)
  failedTime = failedTime + dt
  if failedLevel and failedTime > 6 then
    failedLevel = nil
  end
  hovered = nil
  for i in G.ipairs(levels) do
    local y = levelRow(i)
    if math.abs(cursor.y - y) <= 22 and math.abs(cursor.x - screenWidth / 2) <= 220 then
      hovered = i
    end
  end
  if keyPressed.ESCAPE then
    requestExit()
  elseif keyPressed["1"] or keyPressed["2"] or keyPressed["3"] then
    startLevel(keyPressed["1"] and 1 or keyPressed["2"] and 2 or 3)
  elseif keyPressed.LBUTTON and hovered then
    startLevel(hovered)
  elseif keyPressed.L then
    useLanguage(res.getLocale() == "en_EN" and "fi_FI" or "en_EN")
    log("language " .. settings.language)
    save("settings.lua", "settings")
  elseif keyPressed.S then
    settings.audioEnabled = not setting("audioEnabled", true)
    if settings.audioEnabled then
      res.startAudioOutput()
      startMusic()
    else
      res.stopAllAudio()
      res.stopAudioOutput()
    end
    log("sound " .. (settings.audioEnabled and "on" or "off"))
    save("settings.lua", "settings")
  elseif keyPressed.M then
    settings.music = not setting("music", true)
    if settings.music then
      startMusic()
    else
      res.stopAudio("music")
    end
    log("music " .. (settings.music and "on" or "off"))
    save("settings.lua", "settings")
  end
end

local function overInput(dt)
  starTimer = starTimer + dt
  if starsPlayed < result.stars and starTimer > 0.4 * (starsPlayed + 1) then
    starsPlayed = starsPlayed + 1
    play("star", 0.8, 3)
  end
  if keyPressed.ESCAPE then
    toTitle()
  elseif keyPressed.LBUTTON and starTimer > 0.3 then
    if levelIndex < #levels then
      startLevel(levelIndex + 1)
    else
      toTitle()
    end
  end
end

-- The engine's volume keys change settings.volume; a change is saved at once.
local function volumeInput()
  local volume = settings.volume
  if volume ~= savedVolume then
    savedVolume = volume
    if volume then
      log("volume " .. math.floor(volume * 100 + 0.5) .. "%")
      save("settings.lua", "settings")
    end
  end
end

-- Engine callbacks ---------------------------------------------------------

function updateValues()
  frameLimit = 0
  if G.os.getenv("TREBUCHET_HEADLESS") == "1" then
    frameLimit = G.tonumber(G.os.getenv("TREBUCHET_FRAMES") or "") or 10
  end
  startLevelAtOnce = G.tonumber(G.os.getenv("TREBUCHET_LEVEL") or "")
  quitAtRest = G.os.getenv("TREBUCHET_QUIT_AT_REST") == "1"
end

function createStartUpAssets()
  loadSheets(startUpAssets.sheets)
  for _, file in G.ipairs(startUpAssets.fonts) do
    res.createBitmapFont(fontPath .. "/" .. file)
  end
  res.useFont("font")
  res.createTextGroupSet(localizationPath .. "/" .. startUpAssets.texts)
  res.createAudioOutput(2, 16, 22050)
  for _, name in G.ipairs(startUpAssets.sounds) do
    res.createAudio(audioPath .. "/" .. name .. ".wav", name)
  end
  res.createAudio(audioPath .. "/" .. startUpAssets.music, "music")
  episode4BGCranes = {startX = 8}
  setMaxWorldScale(2)
  setBGColor(24, 32, 48)
  dropUnusableSettings()
  savedVolume = settings.volume
  settings.launches = (settings.launches or 0) + 1
end

function gamePaused()
  log("paused")
  if mode == "play" then
    cancelAim("paused")
    paused = true
    setPhysicsEnabled(false)
  end
end

function gameResumed()
  log("resumed")
  if mode == "play" and paused then
    paused = false
    setPhysicsEnabled(true)
  end
end

function resolutionChanged(width, height)
  log("resolution " .. width .. " x " .. height)
end

function calculatePlaytime()
  settings.playtime = (settings.playtime or 0) + playtime
end

function update(dt)
  playtime = playtime + dt
  frames = frames + 1
  if frames == 1 then
    -- A language the texts do not have (an edited or damaged settings
    -- file) keeps the start-up one.
    if settings.language == "en_EN" or settings.language == "fi_FI" then
      useLanguage(settings.language)
    end
    startMusic()
    log("first frame")
    if startLevelAtOnce and levels[startLevelAtOnce] then
      startLevel(startLevelAtOnce)
    end
  elseif frames == 2 then
    log("first frame presented")
  end
  volumeInput()
  if mode == "title" then
    titleInput(dt)
  elseif mode == "play" then
    playInput()
  else
    overInput(dt)
  end
  if mode == "title" then
    drawTitle()
  else
    drawScene()
    drawHud()
    if mode == "over" then
      drawOver()
    end
  end
  if frameLimit > 0 and frames >= frameLimit then
    requestExit()
  end
end
