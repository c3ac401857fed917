-- The sample game: a title screen with three levels; in a level the player
-- drags a stone back from the launcher and lets go, the stone and the
-- falling blocks damage the blocks, broken blocks give points, and the
-- level ends when its stones are used up or its lanterns are all broken.
-- The title screen's keys and the volume keys save settings.lua as they
-- change a setting; the end of a level saves highscores.lua (the best
-- result and how often the level was played). Each save first reads the
-- file back and keeps what another copy of the game saved in it since.
--
-- The game decides by itself when a shot is over: at every physics step
-- (removeBlocks) it measures how far its bodies moved, and a shot ends when
-- they have been still for a while or at the latest after a fixed number of
-- steps; so does the settling of a level. Everything that changes the
-- physics world happens at those steps or while the game waits for a shot.
--
-- The view is laid out for the window's size: a level's 800 x 600 drawing
-- units are scaled to fit, the ground band at the bottom, the panels at the
-- window's edges, scaled with the level. The wheel zooms about the pointer,
-- the arrow keys pan.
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
local VIEW_W, VIEW_H = 800, 600 -- drawing units a level is laid out in
local GROUND_BAND = 100         -- of them below the ground line
local MAX_PULL = 4.5            -- world units the stone can be drawn back
local GRAB_RADIUS = 60          -- screen pixels about the waiting stone where a press takes it
local DEAD_ZONE = 10            -- screen pixels a pull must go back to be a shot
local LAUNCH_SPEED = 6.5        -- launch speed per world unit of pull
local STONE_RADIUS = 0.6
local SHOT_STEPS = 180          -- a shot is over at the latest 6 s after the launch,
local FLIGHT_STEPS = 300        -- or 10 s while the stone flies on untouched
local SETTLE_STEPS = 120        -- a level's settling ends at the latest after 4 s
local QUIET_STEPS = 15          -- steps over which what is in sight must look still
local STILL_PIXELS = 1          -- screen pixels a point may move in them (2 a second)
local CREEP_PIXELS = 3          -- screen pixels the stone's middle may roll in them (6 a second)
local WON_STEPS = 30            -- steps the scene settles once every lantern is down
local NOTICE_TIME = 1.5         -- seconds a notice stays on the screen
local OVER_WAIT = 1             -- seconds the end screen shows before a press moves on
local OUTSIDE = 10              -- world units beyond the level's sides that leave it
local TRAIL_GAP = 1.2           -- world units between the trail's dots
local PAN_SPEED = 480           -- screen pixels per second of the arrow keys
local FONT_SCALE = 2            -- the fonts are made at twice the size they are laid out at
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
-- The window's layout: its size, the scale at which a level's view fits,
-- the screen row of the ground line in that view, the scale of the panels
-- and their texts.
local layout = {width = 0, height = 0, scale = 1, groundRow = 500, ui = 1}
-- The view: top-left corner in drawing units, scale (the engine's zoom).
local camera = {x = -40, y = -500, scale = 1}
local sling = {x = 4, y = -4.6}
local pull = {x = 0, y = 0}
local grab = {x = 0, y = 0}     -- where the press took the stone, from the stone's middle
local lastCursor = {x = 0, y = 0}  -- the pointer at the end of the frame before
local stoneName, stoneCount = nil, 0
local shotsLeft, targetsLeft = 0, 0
local shotStart, settleStart = 0, 0
local allDownStep = nil    -- the step at which the last lantern broke
local pausedByWindow = false  -- the pause is deactivation's, which activation ends
local notice, noticeTime = nil, 0  -- a line shown for a while, and for how long yet
local history = {}         -- per step of the last QUIET_STEPS: two points of each body
local trailX, trailY = 0, 0
local outcome = nil        -- at the end of a level: "won" or "lost"
local broken, brokenSet, damaged = {}, {}, {}
local lastSoundStep = -10
local restReported = false
-- The level's result, fixed at its end: with what the stones left added.
local result = {score = 0, stars = 0, newBest = false, bonus = 0, stonesLeft = 0}
local starTimer = 0        -- seconds the end screen has been up
local overShown = false    -- whether a frame has drawn the end screen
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

-- Per-user files as they are now ----------------------------------------------
--
-- Two copies of the game may share the per-user folder, so before a save
-- the game reads what the file holds now (another copy may have saved it
-- since the start) and keeps the better of both. The file is read as data,
-- never run, by the reader below.

local PUBLISHER, PRODUCT = "TrebuchetSample", "Sample"  -- as config.lua names them
local MAX_SAVED = 16777216      -- bytes of a per-user file read back: the most the engine writes

-- The per-user folder as the engine finds it: $XDG_DATA_HOME, else
-- $HOME/.local/share (each only when absolute), then the publisher and
-- the product; nil without either.
local function userFolder()
  local base = G.os.getenv("XDG_DATA_HOME")
  if not base or string.sub(base, 1, 1) ~= "/" then
    local home = G.os.getenv("HOME")
    if not home or string.sub(home, 1, 1) ~= "/" then
      return nil
    end
    base = home .. "/.local/share"
  end
  return (string.gsub(base, "/+$", "")) .. "/" .. PUBLISHER .. "/" .. PRODUCT
end

-- The reader of saved files -------------------------------------------------
--
-- What the engine's saveLuaFile writes, read as data: name = value lines;
-- values true, false, nil, numbers (1/0, -1/0, -(1/0) and 0/0 among them),
-- quoted strings with Lua's escapes, and table constructors with name =,
-- ["..."] = and [number] = keys and plain values in sequence. A table too
-- large for one Lua function is written in parts, each a function called in
-- place, "(function() ... end)();" in a file and
-- "(function() local t = {}; ... t.name = value t[key] = value ... return t end)()"
-- as a value. The engine gives the scripts no way to load another script
-- file from the data folder and the bundle alike, so the reader lives here;
-- it uses nothing but G and string.

local ESCAPES = {n = "\n", r = "\r", t = "\t", a = "\a", b = "\b", f = "\f", v = "\v",
                 ["\n"] = "\n", ["\\"] = "\\", ['"'] = '"', ["'"] = "'"}

-- The table that the text of a saved file describes; raises an error at
-- the first byte that is not of that form.
local function parseSaved(text)
  local at = 1
  local function fail(what)
    G.error(what .. " at byte " .. at, 0)
  end
  -- After blanks and comments, takes what the pattern matches there: gives
  -- its capture (or true), or nil when it does not match.
  local function see(pattern)
    while string.find(text, "^%s*%-%-", at) do
      at = (string.find(text, "\n", at, true) or #text) + 1
    end
    at = G.select(2, string.find(text, "^%s*", at)) + 1
    local s, e, capture = string.find(text, "^" .. pattern, at)
    if s then
      at = e + 1
      return capture or true
    end
  end
  local function need(pattern, what)
    return see(pattern) or fail("no " .. what)
  end
  local function number(v)
    return G.type(v) == "number" and v or fail("no number")
  end
  local function set(t, key, v)
    if key == nil or key ~= key then
      fail("a nil or NaN key")
    end
    t[key] = v
  end
  local function quoted(q)
    local parts = {}
    while true do
      local s, e = string.find(text, "^[^\\\n" .. q .. "]*", at)
      parts[#parts + 1], at = string.sub(text, s, e), e + 1
      local c = string.sub(text, at, at)
      if c == q then
        at = at + 1
        return G.table.concat(parts)
      end
      local digits = c == "\\" and string.match(text, "^%d%d?%d?", at + 1)
      parts[#parts + 1] = c ~= "\\" and fail("an unfinished string")
                          or digits and G.tonumber(digits) <= 255 and string.char(G.tonumber(digits))
                          or not digits and ESCAPES[string.sub(text, at + 1, at + 1)]
                          or fail("an unknown escape")
      at = at + 1 + (digits and #digits or 1)
    end
  end
  local value, statements
  -- A value but for a division: a constant, a table, -x, (x).
  local function operand()
    local n = see("(%.?%d[%d%.]*[eE][%+%-]?%d+)") or see("(%.?%d[%d%.]*)")
    local word = not n and see("([%a_][%w_]*)")
    if n then
      return G.tonumber(n) or fail("no number")
    elseif word == "true" or word == "false" then
      return word == "true"
    elseif word == "nil" then
      return nil
    elseif word then
      fail("a name as a value")
    elseif see("%-") then
      return -number(operand())
    elseif see("{") then
      local t, n = {}, 0
      repeat
        if see("}") then
          return t
        end
        local key = see("([%a_][%w_]*)%s*=")
        if see("%[") then
          key = value()
          need("%]%s*=", "] =")
        elseif not key then
          n = n + 1
          key = n
        end
        set(t, key, value())
      until not see("[,;]")
      need("}", "}")
      return t
    elseif see("%(%s*function%s*%(%s*%)%s*local%s+t%s*=%s*{%s*}%s*;?") then
      local t = {}
      statements(t, true)
      need("return%s+t%s+end%s*%)%s*%(%s*%)", "return t end)()")
      return t
    elseif see("%(") then
      local v = value()
      need("%)", ")")
      return v
    end
    local q = need("([\"'])", "value")
    return quoted(q)
  end
  function value()
    local v = operand()
    while see("/") do
      v = number(v) / number(operand())
    end
    return v
  end
  -- Assignments to the table into: name = value in a file, t.name = value
  -- and t[key] = value in the parts of a table (fields), and parts, each
  -- "(function() ... end)()".
  function statements(into, fields)
    while true do
      if see("%(%s*function%s*%(%s*%)") then
        statements(into, fields)
        need("end%s*%)%s*%(%s*%)", "end)()")
      elseif fields and see("t%s*%[") then
        local key = value()
        need("%]%s*=", "] =")
        set(into, key, value())
      else
        local key = see(fields and "t%s*%.%s*([%a_][%w_]*)%s*=" or "([%a_][%w_]*)%s*=")
        if not key then
          return
        end
        set(into, key, value())
      end
      see(";")
    end
  end
  local saved = {}
  statements(saved, false)
  if see("") and at <= #text then
    fail("no name")
  end
  return saved
end

-- The end of the reader -------------------------------------------------------

-- What the per-user file holds now, or nil when it is not there or does
-- not read as saved data (logged).
local function readSaved(file)
  local folder = userFolder()
  -- Opened for update, which never waits on a named pipe as a reader does,
  -- and only a file that seeks (no pipe, no terminal) is read.
  local f = folder and G.io.open(folder .. "/" .. file, "r+b")
  if not f then
    return nil
  end
  local size = f:seek("end")
  local text = size and size <= MAX_SAVED and f:seek("set", 0) and f:read(size + 1) or ""
  f:close()
  if not size or size > MAX_SAVED or #text > MAX_SAVED then
    log(file .. " as saved now: not a file to read back")
    return nil
  end
  local ok, saved = G.pcall(parseSaved, text)
  if not ok then
    log(file .. " as saved now: not read back, " .. G.tostring(saved))
    return nil
  end
  return saved
end

-- A count of a saved file: a number from 0 up (a numeric string as well),
-- 0 for anything else.
local function count(v)
  v = G.tonumber(v)
  if not v or v ~= v or v < 0 or v == math.huge then
    return 0
  end
  return v
end

-- The launches this run counts that no save has written yet, and the play
-- time already written.
local launchesToSave, playtimeSaved = 0, 0

-- The settings' counters as this run and the file saved now have them: the
-- larger count of launches and of play time, plus what this run added
-- since its last save. (The other settings are the player's choices in
-- this run.)
local function mergeCounters()
  local saved = readSaved("settings.lua") or {}
  settings.launches = math.max(count(saved.launches), count(settings.launches) - launchesToSave)
                      + launchesToSave
  settings.playtime = math.max(count(saved.playtime), count(settings.playtime))
                      + (playtime - playtimeSaved)
  launchesToSave, playtimeSaved = 0, playtime
end

local function saveSettings()
  mergeCounters()
  save("settings.lua", "settings")
end

-- Each level's result as this run and the file saved now have them: the
-- better score and stars, the larger play count.
local function mergeHighscores()
  for file, theirs in G.pairs(readSaved("highscores.lua") or {}) do
    local mine = highscores[file]
    if G.type(theirs) == "table" then
      mine = G.type(mine) == "table" and mine or {}
      highscores[file] = {score = math.max(count(mine.score), count(theirs.score)),
                          stars = math.min(3, math.max(count(mine.stars), count(theirs.stars))),
                          plays = math.max(count(mine.plays), count(theirs.plays))}
    end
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

-- Layout and camera --------------------------------------------------------

local function toWorld(sx, sy)
  return (sx / camera.scale + camera.x) / PX, (sy / camera.scale + camera.y) / PX
end

local function toScreen(wx, wy)
  return (wx * PX - camera.x) * camera.scale, (wy * PX - camera.y) * camera.scale
end

-- The level's horizontal extent in drawing units (the title screen's
-- background when no level is loaded).
local function levelSpan()
  if level then
    local c = objects.castleCameraData
    return c.left * PX, c.right * PX
  end
  return 0, VIEW_W
end

-- Keeps the view's middle within the level's sides, the view's top no
-- higher than the level's (the top of its 800 x 600 view), and the ground
-- line no higher on the screen than in the level's home view. Zoomed out
-- beyond the home view, the middle's range narrows with the zoom, to the
-- level's middle at half the home view's scale: from two thirds of it on
-- the whole level stays in view.
local function clampCamera()
  local left, right = levelSpan()
  local half = layout.width / (2 * camera.scale)
  local reach = (right - left) / 2 * math.max(0, math.min(1, 2 - layout.scale / camera.scale))
  local middle = (left + right) / 2
  camera.x = math.max(middle - reach - half, math.min(middle + reach - half, camera.x))
  camera.y = math.min(math.max(camera.y, GROUND_BAND - VIEW_H), -layout.groundRow / camera.scale)
end

local function applyCamera()
  setTopLeft(camera.x, camera.y)
end

-- The view that shows the whole level: its sides centred, the ground line
-- at the layout's row.
local function homeView()
  local left, right = levelSpan()
  local s = layout.scale
  camera.scale = s
  camera.x = (left + right) / 2 - layout.width / (2 * s)
  camera.y = -layout.groundRow / s
  zoomLevel = s
  setWorldScale(s)
  applyCamera()
end

-- Lays out for a window of width x height: the scale at which the level's
-- view fits, and the ground band at the bottom. (resolutionChanged comes
-- before the frame that gives screenWidth and screenHeight their new values.)
local function relayout(width, height)
  layout.width, layout.height = width, height
  layout.scale = math.min(width / VIEW_W, height / VIEW_H)
  layout.groundRow = height - GROUND_BAND * layout.scale
  -- Never below their own size, unless the window is smaller than the
  -- 640 x 400 that the title screen's rows need at their tightest: then
  -- they shrink to fit it.
  layout.ui = math.max(layout.scale, math.min(1, width / 640, height / 400))
  setMaxWorldScale(2 * layout.scale)
  homeView()
  log(string.format("layout %d x %d, scale %.3f, ground at row %d", width, height, layout.scale,
                    math.floor(layout.groundRow + 0.5)))
end

-- The engine's zoom (the wheel) changes zoomLevel; the view zooms about the
-- pointer, between half and twice the home view's scale.
local function followZoom()
  if cursor.wheelTriggered then
    cursor.wheelTriggered = false
  end
  if zoomLevel ~= camera.scale then
    local s = math.max(0.5 * layout.scale, math.min(2 * layout.scale, zoomLevel))
    local px, py = cursor.x / camera.scale + camera.x, cursor.y / camera.scale + camera.y
    camera.x, camera.y = px - cursor.x / s, py - cursor.y / s
    camera.scale = s
    zoomLevel = s
    setWorldScale(s)
  end
end

-- The arrow keys move the view.
local function panInput(dt)
  local step = PAN_SPEED * dt / camera.scale
  local dx = (keyHold.RIGHT and step or 0) - (keyHold.LEFT and step or 0)
  local dy = (keyHold.DOWN and step or 0) - (keyHold.UP and step or 0)
  camera.x, camera.y = camera.x + dx, camera.y + dy
end

local function worldState()
  setRenderState(-camera.x, -camera.y, camera.scale, camera.scale, 0, 0, 0)
end

local function screenState()
  setRenderState(0, 0, 1, 1, 0, 0, 0)
end

-- The panels and their texts are laid out for an 800 x 600 window and
-- scaled with the level's view, but never below their own size (no text
-- smaller than its font) in a window of 640 x 400 or more: uiState() draws
-- in these units, uiSize() gives the window's size in them.
local function uiState()
  setRenderState(0, 0, layout.ui, layout.ui, 0, 0, 0)
end

local function uiSize()
  return layout.width / layout.ui, layout.height / layout.ui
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
  mode, notice = "title", nil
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
  homeView()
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
  history = {}
  allDownStep, notice, pausedByWindow = nil, nil, false
  restReported = false
  outcome = nil
  mode, phase, paused = "play", "settling", false
  setPhysicsEnabled(true)
  log("level " .. index .. " started, " .. targetsLeft .. " lanterns, " .. shotsLeft .. " stones")
end

-- The score while the level is played, and the result fixed at its end
-- once it is over (the engine goes on adding the damage of blocks that
-- collide behind the end screen to scoreTable.blocks.score).
local function levelScore()
  if mode == "over" then
    return result.score
  end
  return scoreTable.blocks.score
end

-- Points count while the level is played: not for what breaks behind the
-- end screen.
local function addScore(points)
  if mode == "play" then
    scoreTable.blocks.score = scoreTable.blocks.score + points
  end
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

-- Takes the shot's stone out of the world.
local function removeStone()
  if stoneName then
    removeObject(stoneName)
    objects.world[stoneName] = nil
    stoneName = nil
  end
end

-- The end of a level: stones left over count 2,000 each when every lantern
-- is down, and only a level won gives stars. The result joins the best
-- saved, by this copy or another since (mergeHighscores).
local function levelOver()
  local won = targetsLeft <= 0
  result.bonus = won and shotsLeft * 2000 or 0
  result.stonesLeft = shotsLeft
  local total = levelScore() + result.bonus
  scoreTable.blocks.score = total
  local limits = starTable[level.file]
  local stars = 0
  for i = 1, 3 do
    if won and total >= limits[i] then
      stars = i
    end
  end
  mergeHighscores()
  local best = bestOf(level.file)
  local entry = highscores[level.file]
  local plays = (G.type(entry) == "table" and G.tonumber(entry.plays) or 0) + 1
  -- The better score and the better stars, each of its own: a lost play
  -- that scored more keeps the stars of a won one.
  result.newBest = not best or total > best.score
  best = {score = math.max(total, best and best.score or 0),
          stars = math.max(stars, best and best.stars or 0)}
  highscores[level.file] = {score = best.score, stars = best.stars, plays = plays}
  save("highscores.lua", "highscores")
  result.score, result.stars = total, stars
  starTimer, starsPlayed, overShown = 0, 0, false
  outcome = won and "won" or "lost"
  mode = "over"
  -- No stone behind the end screen, flying or waiting.
  removeStone()
  log(string.format("level %d over, score %d, stars %d, %s", levelIndex, total, stars, outcome))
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
        allDownStep = targetsLeft == 0 and steps or nil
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

-- Whether anything in sight has visibly moved in the last QUIET_STEPS
-- steps: each body's origin and a point one unit beside it (for its
-- turning) against where they were then, by more than STILL_PIXELS on the
-- screen at the view's scale; for the round stone, its middle only, by more
-- than CREEP_PIXELS. What came since counts as moving. A body beyond the
-- level's sides (off its view) is out of sight; one beyond them by OUTSIDE,
-- a lantern beyond them at all, or one far below the ground, has left the
-- level and breaks.
local function moved()
  local any = false
  local c = objects.castleCameraData
  local slot = steps % QUIET_STEPS
  local before = history[slot] or {}
  local pixel = 1 / (PX * camera.scale)  -- world units of a screen pixel
  local still, creep = STILL_PIXELS * pixel, CREEP_PIXELS * pixel
  local points = {}
  for name, t in G.pairs(objects.world) do
    if t.material ~= "ground" then
      local x, y = getWorldPoint(name, 0, 0)
      local ax, ay = getWorldPoint(name, 1, 0)
      local last = before[name]
      if x >= c.left and x <= c.right then
        if not last then
          any = true
        elseif name == stoneName then
          any = any or (x - last[1]) ^ 2 + (y - last[2]) ^ 2 > creep * creep
        elseif math.abs(x - last[1]) > still or math.abs(y - last[2]) > still
               or math.abs(ax - last[3]) > still or math.abs(ay - last[4]) > still then
          any = true
        end
      end
      points[name] = {x, y, ax, ay}
      -- A lantern out of sight is down: the player could neither see nor
      -- hit it.
      local d = blockTable.blocks[t.definition]
      local reach = d and d.target and 0 or OUTSIDE
      if x < c.left - reach or x > c.right + reach or y > OUTSIDE then
        if name == stoneName then
          removeStone()
          log("the stone left the level")
        else
          t.strength = -1
          markBroken(name)
        end
      end
    end
  end
  history[slot] = points
  return any
end

-- The shot's dots: one each time the stone has gone TRAIL_GAP further.
local function trail()
  if stoneName then
    local x, y = getWorldPoint(stoneName, 0, 0)
    if (x - trailX) ^ 2 + (y - trailY) ^ 2 >= TRAIL_GAP * TRAIL_GAP then
      trailX, trailY = x, y
      addToTrajectory(1, x * PX, y * PX)
    end
  end
end

local function endFlight()
  removeStone()
  phase, settleStart = "settling", steps
end

-- What the screen says when a pull is put back, by why: nothing for a
-- pause or a won level, which say so themselves.
local CANCEL_NOTICES = {["too short"] = "pullback", ["not pulled back"] = "pullback",
                        ["the pointer left the window"] = "leftwindow",
                        ["the window changed size"] = "resized"}

-- A line above the launcher for NOTICE_TIME: a text's id, or the line itself.
local function showNotice(id, line)
  notice, noticeTime = line or res.getString(TEXTS, id), NOTICE_TIME
end

-- Lets go of the stone without a shot: it goes back into the launcher.
local function cancelAim(why)
  if phase == "aiming" then
    phase = "ready"
    pull.x, pull.y = 0, 0
    log("aim cancelled, " .. why)
    if CANCEL_NOTICES[why] then
      showNotice(CANCEL_NOTICES[why])
    end
  end
end

-- The level rests: the next stone waits, or the level is over.
local function atRest()
  if not restReported then
    restReported = true
    log("level " .. levelIndex .. " at rest after " .. steps .. " steps")
    if quitAtRest then
      requestExit()
    end
  end
  if stoneCount > 0 and (phase == "flying" or phase == "settling") then
    log(string.format("shot %d over after %d steps", stoneCount, steps - shotStart))
  end
  if shotsLeft <= 0 or targetsLeft <= 0 then
    levelOver()
  else
    phase = "ready"
    local sx, sy = toScreen(sling.x, sling.y)
    log(string.format("ready, %d stones left, %d lanterns left, score %d, stone at %d %d",
                      shotsLeft, targetsLeft, levelScore(), sx + 0.5, sy + 0.5))
  end
end

-- After every physics step: broken blocks go, and once what is in sight
-- looks still the shot is over and the next stone ready, or the level's
-- settling ends (the world may settle on). A shot is over at the latest
-- SHOT_STEPS after the launch once the stone hit something or left
-- (FLIGHT_STEPS while it flies on untouched), the settling after
-- SETTLE_STEPS. Once every lantern is down the level is won: when the scene
-- rests, or WON_STEPS after the last one broke.
function removeBlocks()
  steps = steps + 1
  removeBroken()
  if mode ~= "play" then
    return
  end
  local still = not moved()
  removeBroken()
  local moving = phase == "flying" or phase == "settling"
  if phase == "flying" then
    trail()
  end
  local flown = steps - shotStart
  if allDownStep then
    if (moving and still) or steps - allDownStep >= WON_STEPS then
      log(string.format("won %d steps after the last lantern", steps - allDownStep))
      cancelAim("the level is won")
      atRest()
    end
  elseif phase == "flying" then
    if still or flown >= FLIGHT_STEPS or (flown >= SHOT_STEPS and (stoneHit or not stoneName)) then
      endFlight()
      atRest()
    end
  elseif phase == "settling" and (still or steps - settleStart >= SETTLE_STEPS) then
    atRest()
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
  -- Twice: both banks emptied, only this shot's trail is drawn.
  startNewTrajectory()
  startNewTrajectory()
  trailX, trailY = x, y
  stoneHit = false
  shotsLeft = shotsLeft - 1
  phase, shotStart = "flying", steps
  play("launch", 0.8)
  log(string.format("shot %d: pull %.2f %.2f, %d stones left", stoneCount, pull.x, pull.y,
                    shotsLeft))
  pull.x, pull.y = 0, 0
end

-- Whether a release is the pointer leaving the window: the engine lets go
-- of the held buttons when the pointer leaves, and the last position it
-- gives is on the window's outermost pixels, where the pointer came in that
-- frame (or beyond them). A pointer that was on the same edge in the frame
-- before stopped there (at the screen's edge, in full screen) and is let
-- go inside the window.
local function leftWindow()
  local x, y, w, h = cursor.x, cursor.y, screenWidth - 1, screenHeight - 1
  local px, py = lastCursor.x, lastCursor.y
  return x < 0 or y < 0 or x > w or y > h
      or (x == 0 and px ~= 0) or (y == 0 and py ~= 0) or (x == w and px ~= w)
      or (y == h and py ~= h)
end

-- The pull is how far the pointer went from where it took the stone, away
-- from the targets: a pointer past that point toward them is held at no pull
-- sideways.
local function aim()
  local wx, wy = toWorld(cursor.x, cursor.y)
  local px, py = math.max(0, sling.x + grab.x - wx), sling.y + grab.y - wy
  local length = math.sqrt(px * px + py * py)
  if length > MAX_PULL then
    px, py = px * MAX_PULL / length, py * MAX_PULL / length
  end
  pull.x, pull.y = px, py
end

-- The view moved under the pointer (the wheel's zoom and the view's clamp,
-- the arrow keys) since it was at wx, wy in the world: the grab moves with
-- it, so that a pull keeps what the player holds.
local function followView(wx, wy)
  if phase == "aiming" then
    local x, y = toWorld(cursor.x, cursor.y)
    grab.x, grab.y = grab.x + x - wx, grab.y + y - wy
  end
end

-- Why the pull would fire nothing, or nil for a shot: it must go back, away
-- from the targets, by DEAD_ZONE pixels on the screen at least.
local function pullFault()
  local k = PX * camera.scale
  if (pull.x * pull.x + pull.y * pull.y) * k * k < DEAD_ZONE * DEAD_ZONE then
    return "too short"
  elseif pull.x * k < DEAD_ZONE then
    return "not pulled back"
  end
end

-- Game flow ----------------------------------------------------------------

local function onStone(x, y)
  local sx, sy = toScreen(sling.x, sling.y)
  return (x - sx) ^ 2 + (y - sy) ^ 2 < GRAB_RADIUS * GRAB_RADIUS
end

-- The release: the scripts see the pointer once a frame, so the shot takes
-- the stronger of the pulls of the frame before and of the release's frame.
-- A flick let go right after its last move fires that move's pull; a
-- pointer that moves on as the button goes up (back onto the stone, or
-- toward the targets) fires the pull held before.
local function release()
  local heldX, heldY, heldFault = pull.x, pull.y, pullFault()
  aim()
  local fault = pullFault()
  local weaker = heldX * heldX + heldY * heldY > pull.x * pull.x + pull.y * pull.y
  if fault or (weaker and not heldFault) then
    pull.x, pull.y, fault = heldX, heldY, heldFault
  end
  if fault then
    cancelAim(fault)
  else
    launch()
  end
end

local function playInput(dt)
  if keyPressed.P then
    cancelAim("paused")
    paused = not paused
    pausedByWindow = false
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
  if keyPressed.LBUTTON then
    -- Where the button went down, as near as the frames tell: a move right
    -- after the press comes in the press's frame, so the pointer of the
    -- frame before when that was on the stone, else the pointer now.
    local px, py = lastCursor.x, lastCursor.y
    if not onStone(px, py) then
      px, py = cursor.x, cursor.y
    end
    if onStone(px, py) then
      if phase == "ready" then
        phase = "aiming"
        notice = nil
        grab.x, grab.y = toWorld(px, py)
        grab.x, grab.y = grab.x - sling.x, grab.y - sling.y
      elseif phase == "flying" or phase == "settling" then
        -- Before the first stone comes, or after the last one went, there
        -- is no next stone.
        local id = stoneCount == 0 and "waitfirst" or shotsLeft <= 0 and "laststone" or "wait"
        showNotice(id)
        log("press ignored, " .. (id == "wait" and "waiting for the next stone"
                                  or id == "waitfirst" and "waiting for the first stone"
                                  or "no stones left"))
      end
    elseif phase == "ready" then
      -- The stone is elsewhere (the view moved, or a press beside it).
      local sx, sy = toScreen(sling.x, sling.y)
      showNotice("missed")
      log(string.format("press missed the stone, %d %d from it", cursor.x - sx + 0.5,
                        cursor.y - sy + 0.5))
    end
  end
  if keyPressed.H then
    cancelAim("home view")
    homeView()
    log("home view")
  end
  if phase == "aiming" and not keyHold.LBUTTON and leftWindow() then
    cancelAim("the pointer left the window")
  end
  -- The pull follows the pointer while the button is held.
  if phase == "aiming" then
    if keyHold.LBUTTON then
      aim()
    else
      release()
    end
  end
end

-- Drawing ------------------------------------------------------------------

local function panel(x1, y1, x2, y2)
  drawRect(0, 0, 0, 0.45, x1, y1, x2, y2, true)
end

-- Texts in the panels' units. The fonts are made at FONT_SCALE times the
-- size they are laid out at and drawn scaled down by as much, so that they
-- stay sharp where the panels are scaled up (by 1.8 at 1920 x 1080): these
-- draw and measure in the panels' units.
local function drawText(line, x, y, v, h)
  local k = layout.ui / FONT_SCALE
  setRenderState(0, 0, k, k, 0, 0, 0)
  res.drawString("", line, x * FONT_SCALE, y * FONT_SCALE, v or "TOP", h or "LEFT")
  uiState()
end

local function textWidth(line)
  return res.getStringWidth(line) / FONT_SCALE
end

local function fontHeight()
  return res.getFontHeight() / FONT_SCALE
end

local function text(id, x, y, v, h)
  drawText(res.getString(TEXTS, id), x, y, v, h)
end

local function number(n, x, y, v, h)
  drawText(G.tostring(math.floor(n)), x, y, v, h)
end

local function drawStars(count, x, y)
  for i = 1, 3 do
    res.drawSprite("INGAME_BIRDS_1", i <= count and "star_on" or "star_off", x + (i - 2) * 36, y)
  end
end

local function drawLauncher()
  worldState()
  res.drawSprite("INGAME_BIRDS_1", "launcher", sling.x * PX, sling.y * PX)
  if mode == "play" and (phase == "ready" or phase == "aiming") then
    local x, y = sling.x - pull.x, sling.y - pull.y
    if phase == "aiming" and not pullFault() then
      -- The path the stone would take: p(t) = p0 + v t + g t^2 / 2.
      local vx, vy = pull.x * LAUNCH_SPEED, pull.y * LAUNCH_SPEED
      for i = 1, 40 do
        local t = i * 0.06
        local px, py = x + vx * t, y + vy * t + 10 * t * t
        if py > 0 then
          break
        end
        res.drawSprite("INGAME_BIRDS_1", "aim", px * PX, py * PX)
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
  clampCamera()
  applyCamera()
  drawBackgroundNative()
  drawGameNative()
  drawLauncher()
  drawForegroundNative()
  screenState()
end

-- The level's panel at the top left: its name, the score, the stones and
-- the lanterns left.
local function drawHud()
  uiState()
  res.useFont("font")
  panel(10, 10, 290, 92)
  text(level.title, 20, 16)
  text("score", 20, 40)
  number(levelScore(), 280, 40, "TOP", "RIGHT")
  text("shots", 20, 64)
  number(math.max(shotsLeft, 0), 132, 64, "TOP", "RIGHT")
  text("lanterns", 150, 64)
  number(targetsLeft, 280, 64, "TOP", "RIGHT")
  if paused then
    local w, h = uiSize()
    local cx, cy = w / 2, h / 2
    drawRect(0, 0, 0, 0.6, cx - 150, cy - 44, cx + 150, cy + 44, true)
    res.useFont("big")
    text("paused", cx, cy - 8, "VCENTER", "HCENTER")
    res.useFont("font")
    text("pausedhint", cx, cy + 26, "VCENTER", "HCENTER")
  end
end

-- A notice above the launcher (kept inside the window) for a while.
local function drawNotice()
  if not notice or noticeTime <= 0 then
    return
  end
  uiState()
  res.useFont("font")
  local line = notice
  local half = textWidth(line) / 2 + 10
  local w, h = uiSize()
  local x, y = toScreen(sling.x, sling.y)
  x, y = x / layout.ui, y / layout.ui
  x = math.max(half, math.min(w - half, x))
  y = math.max(14, math.min(h - 14, y - 70))
  panel(x - half, y - 13, x + half, y + 13)
  drawText(line, x, y, "VCENTER", "HCENTER")
end

-- The end screen's panel, 280 units high: in the middle of the window, or
-- below the HUD (which ends at 92) where the window is too low for both.
local function drawOver()
  local w, h = uiSize()
  local cx, cy = w / 2, math.max(h / 2, 252)
  panel(cx - 190, cy - 150, cx + 190, cy + 130)
  res.useFont("big")
  text(outcome == "won" and "won" or "lost", cx, cy - 120, "TOP", "HCENTER")
  drawStars(math.min(result.stars, starsPlayed), cx, cy - 50)
  res.useFont("font")
  -- What the stones left over added to the blocks' points.
  if result.bonus > 0 then
    drawText(string.format("%s %d: +%d", res.getString(TEXTS, "stonesleft"), result.stonesLeft,
                           result.bonus), cx, cy - 20, "TOP", "HCENTER")
  end
  res.useFont("big")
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

-- The lines of a text wrapped to width units in the current font.
local function wrapped(id, width)
  clipText(TEXTS, id, width * FONT_SCALE)
  local lines = {}
  for i, line in G.ipairs(clippedText.lines) do
    lines[i] = line
  end
  return lines
end

local function drawLines(lines, x, y, lineHeight)
  for i, line in G.ipairs(lines) do
    drawText(line, x, y + (i - 1) * lineHeight, "TOP", "HCENTER")
  end
end

-- Translucent panels that overlap or nearly touch show a seam: they are
-- GAP units apart at least, or joined.
local GAP = 6
local titleCache = {}

-- The title screen's rows, from the window's height: at 600 rows and more
-- the full spacing, at 400 the tightest, in between in proportion; the
-- title at the top, the settings bar at the bottom, the description's
-- panel above it (as high as the longest description needs, so that the
-- rows stay where they are as the pointer moves), and the level rows
-- between the hint and that panel, closer together where the window is
-- too low for their spacing.
local function titleRows()
  local w, height = uiSize()
  local key = w .. " " .. height .. " " .. res.getLocale()
  if titleCache.key == key then
    return titleCache.rows
  end
  local k = math.max(0, math.min(1, (height - 400) / 200))
  local function between(tight, full)
    return tight + (full - tight) * k
  end
  local bar = height - between(56, 72)
  local rows = {title = between(32, 120), titleHalf = between(24, 28), hint = between(68, 165),
                row = between(98, 230), rowStep = between(40, 54), rowHalf = between(16, 22),
                bar = bar, settings = bar + between(14, 17), keys = bar + between(40, 47),
                describeBottom = bar - between(12, 20)}
  -- The title's panel reaches down to the hint's when they are close.
  rows.titleBottom = rows.title + rows.titleHalf
  if rows.hint - 13 - rows.titleBottom < GAP then
    rows.titleBottom = rows.hint - 13
  end
  res.useFont("font")
  rows.describeWidth = math.min(600, w - 40)
  rows.lineHeight = fontHeight() + 2
  local lines = 0
  for _, l in G.ipairs(levels) do
    lines = math.max(lines, #wrapped(l.description, rows.describeWidth))
  end
  lines = lines + #wrapped("controls", rows.describeWidth)
  rows.describeTop = rows.describeBottom - 30 - lines * rows.lineHeight
  -- The level rows: where the spacing puts them, else as close to the hint
  -- as they may be, else closer together.
  local n = #levels
  local first, last = rows.hint + 13 + GAP, rows.describeTop - GAP
  local need = (n - 1) * rows.rowStep + 2 * rows.rowHalf
  local top = math.max(first, math.min(rows.row - rows.rowHalf, last - need))
  if top + need > last then
    local room = last - top
    rows.rowHalf = math.min(rows.rowHalf, (room - (n - 1) * GAP) / (2 * n))
    rows.rowStep = (room - 2 * rows.rowHalf) / math.max(1, n - 1)
  end
  rows.row = top + rows.rowHalf
  titleCache.key, titleCache.rows = key, rows
  -- The panels top to bottom, in window pixels.
  local spans = {{rows.title - rows.titleHalf, rows.titleBottom}, {rows.hint - 13, rows.hint + 13}}
  for i = 1, n do
    local y = rows.row + (i - 1) * rows.rowStep
    spans[#spans + 1] = {y - rows.rowHalf, y + rows.rowHalf}
  end
  spans[#spans + 1] = {rows.describeTop, rows.describeBottom}
  spans[#spans + 1] = {rows.bar, height}
  local parts = {}
  for i, s in G.ipairs(spans) do
    parts[i] = string.format("%d-%d", s[1] * layout.ui + 0.5, s[2] * layout.ui + 0.5)
  end
  log("title panels " .. G.table.concat(parts, " "))
  return rows
end

local function levelRow(rows, i)
  return rows.row + (i - 1) * rows.rowStep
end

-- The volume as what it is: the engine's master volume of 1 is full, and
-- each 0.1 below it is 10 dB quieter.
local function volumeText(volume)
  return string.format("%d dB", -math.floor((1 - volume) * 100 + 0.5))
end

local function drawTitle()
  local w, h = uiSize()
  local cx = w / 2
  local rows = titleRows()
  homeView()
  if not titleTheme then
    titleTheme = true
    setTheme("meadow")
  end
  drawBackgroundNative()
  drawForegroundNative()
  uiState()
  panel(cx - 200, rows.title - rows.titleHalf, cx + 200, rows.titleBottom)
  res.useFont("big")
  text("title", cx, rows.title, "VCENTER", "HCENTER")
  res.useFont("font")
  -- A notice (the volume's) in place of the hint or the failed level for
  -- a while.
  if notice and noticeTime > 0 then
    panel(cx - 200, rows.hint - 13, cx + 200, rows.hint + 13)
    drawText(notice, cx, rows.hint, "VCENTER", "HCENTER")
  elseif failedLevel then
    drawRect(0.5, 0.05, 0.05, 0.8, cx - 240, rows.hint - 13, cx + 240, rows.hint + 13, true)
    drawText(res.getString(TEXTS, levels[failedLevel].title) .. ": "
             .. res.getString(TEXTS, "loadfailed"), cx, rows.hint, "VCENTER", "HCENTER")
  else
    panel(cx - 200, rows.hint - 13, cx + 200, rows.hint + 13)
    text("hint", cx, rows.hint, "VCENTER", "HCENTER")
  end
  for i, l in G.ipairs(levels) do
    local y = levelRow(rows, i)
    drawRect(0, 0, 0, hovered == i and 0.6 or 0.35, cx - 220, y - rows.rowHalf, cx + 220,
             y + rows.rowHalf, true)
    text(l.title, cx - 205, y, "VCENTER", "LEFT")
    local best = bestOf(l.file)
    if best then
      number(best.score, cx + 80, y, "VCENTER", "RIGHT")
      drawStars(best.stars, cx + 160, y)
    end
  end
  -- The level's description and the controls, in a panel that ends above
  -- the settings bar; the texts end at its bottom.
  local width, lineHeight = rows.describeWidth, rows.lineHeight
  local describe = wrapped(levels[hovered or 1].description, width)
  local controls = wrapped("controls", width)
  local top = rows.describeBottom - 12 - (#describe + #controls) * lineHeight - 6
  panel(cx - width / 2 - 10, rows.describeTop, cx + width / 2 + 10, rows.describeBottom)
  drawLines(describe, cx, top, lineHeight)
  drawLines(controls, cx, top + #describe * lineHeight + 6, lineHeight)
  -- The bar in whole window pixels, to the last column and row.
  screenState()
  panel(0, math.floor(rows.bar * layout.ui + 0.5), layout.width, layout.height)
  uiState()
  local settingsLine = res.getString(TEXTS, setting("audioEnabled", true) and "soundon" or "soundoff")
    .. "   " .. res.getString(TEXTS, setting("music", true) and "musicon" or "musicoff")
    .. "   " .. res.getString(TEXTS, "volume") .. " " .. volumeText(setting("volume", 1))
    .. "   " .. res.getString(TEXTS, "language")
  drawText(settingsLine, cx, rows.settings, "VCENTER", "HCENTER")
  text("keys", cx, rows.keys, "VCENTER", "HCENTER")
end

local function titleInput(dt)
  failedTime = failedTime + dt
  if failedLevel and failedTime > 6 then
    failedLevel = nil
  end
  hovered = nil
  local rows = titleRows()
  local w = uiSize()
  local x, y = cursor.x / layout.ui, cursor.y / layout.ui
  for i in G.ipairs(levels) do
    if math.abs(y - levelRow(rows, i)) <= rows.rowHalf and math.abs(x - w / 2) <= 220 then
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
    saveSettings()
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
    saveSettings()
  elseif keyPressed.M then
    settings.music = not setting("music", true)
    if settings.music then
      startMusic()
    else
      res.stopAudio("music")
    end
    log("music " .. (settings.music and "on" or "off"))
    saveSettings()
  end
end

-- The end screen's time counts from the frame that first drew it: a press
-- moves on once it has been up for OVER_WAIT, so that clicks made at the
-- last stone (or while it was coming) do not skip it.
local function overInput(dt)
  if overShown then
    local waited = starTimer >= OVER_WAIT
    starTimer = starTimer + dt
    if not waited and starTimer >= OVER_WAIT then
      log("end screen takes clicks")
    end
  end
  overShown = true
  if starsPlayed < result.stars and starTimer > 0.4 * (starsPlayed + 1) then
    starsPlayed = starsPlayed + 1
    play("star", 0.8, 3)
  end
  if keyPressed.ESCAPE then
    toTitle()
  elseif keyPressed.LBUTTON and starTimer >= OVER_WAIT then
    log(string.format("end screen closed after %.2f s", starTimer))
    if levelIndex < #levels then
      startLevel(levelIndex + 1)
    else
      toTitle()
    end
  end
end

-- The volume keys. The engine steps the master volume by 0.1 for the
-- numeric pad's + and - ("ADD", "SUBTRACT"; a phone's "VOLUME_UP" and
-- "VOLUME_DOWN") and writes it into settings.volume before the frame; Page
-- Up and Page Down step it here, for keyboards without a numeric pad. In a
-- frame in which the engine's key of the same way is pressed too, only the
-- engine's steps.
local VOLUME_KEYS = {
  {key = "PAGEUP", engine = {"ADD", "VOLUME_UP"}, step = 0.1, limit = "volumemax", name = "highest"},
  {key = "PAGEDOWN", engine = {"SUBTRACT", "VOLUME_DOWN"}, step = -0.1, limit = "volumemin",
   name = "lowest"},
}
-- The engine's volumes are 32-bit floats: its 0.9 is 0.89999997.
local VOLUME_EPSILON = 1e-4

-- A change of settings.volume is saved at once and shown: in a level above
-- the launcher, on the title screen in its settings bar. A key that would
-- take the volume past full or below silence says so instead.
local function volumeInput()
  local before = savedVolume or 1
  local atLimit = nil
  for _, k in G.ipairs(VOLUME_KEYS) do
    local engine = keyPressed[k.engine[1]] or keyPressed[k.engine[2]]
    if keyPressed[k.key] and not engine then
      local volume = math.max(0, math.min(1, setting("volume", 1) + k.step))
      settings.volume = volume
      res.setMasterVolume(volume)
    end
    local limit = k.step > 0 and 1 or 0
    if (engine or keyPressed[k.key]) and math.abs(before - limit) < VOLUME_EPSILON then
      atLimit = k
    end
  end
  local volume = settings.volume
  if volume ~= savedVolume then
    savedVolume = volume
    if volume and math.abs(volume - before) >= VOLUME_EPSILON then
      atLimit = nil
      log("volume " .. volumeText(volume))
      if mode ~= "title" then
        showNotice(nil, res.getString(TEXTS, "volume") .. " " .. volumeText(volume))
      end
    end
    if volume then
      saveSettings()
    end
  end
  if atLimit then
    log("volume " .. volumeText(before) .. ", already the " .. atLimit.name)
    showNotice(atLimit.limit)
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
  setBGColor(24, 32, 48)
  dropUnusableSettings()
  savedVolume = settings.volume
  settings.launches = count(settings.launches) + 1
  launchesToSave = 1
end

-- Deactivation pauses a level; activation ends that pause only, not one
-- made with P.
function gamePaused()
  log("paused")
  if mode == "play" then
    cancelAim("paused")
    if not paused then
      paused, pausedByWindow = true, true
      setPhysicsEnabled(false)
    end
  end
end

function gameResumed()
  log("resumed")
  if mode == "play" and paused then
    if pausedByWindow then
      paused, pausedByWindow = false, false
      setPhysicsEnabled(true)
    else
      log("still paused, P to continue")
    end
  end
end

-- A new size moves the stone on the screen away from the pointer that
-- pulls it: the pull is put back.
function resolutionChanged(width, height)
  log("resolution " .. width .. " x " .. height)
  cancelAim("the window changed size")
  relayout(width, height)
end

-- The engine saves settings.lua right after.
function calculatePlaytime()
  mergeCounters()
end

function update(dt)
  playtime = playtime + dt
  frames = frames + 1
  if screenWidth ~= layout.width or screenHeight ~= layout.height then
    cancelAim("the window changed size")
    relayout(screenWidth, screenHeight)
  end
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
  noticeTime = noticeTime - dt
  volumeInput()
  if mode == "title" then
    titleInput(dt)
  elseif mode == "play" then
    playInput(dt)
  else
    overInput(dt)
  end
  local wx, wy = toWorld(cursor.x, cursor.y)
  if mode ~= "title" and not paused then
    panInput(dt)
  end
  if mode == "title" then
    drawTitle()
  else
    drawScene()
    followView(wx, wy)
    drawHud()
    if mode == "over" then
      drawOver()
    end
    drawNotice()
  end
  screenState()
  lastCursor.x, lastCursor.y = cursor.x, cursor.y
  if frameLimit > 0 and frames >= frameLimit then
    requestExit()
  end
end
