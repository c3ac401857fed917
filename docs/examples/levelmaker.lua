-- A level maker's first script: saveScene(name) writes the objects of the
-- minimal game as a level file, playLevel(name) loads it and builds it
-- again. loadLevel reads blocks.lua and particles.lua of the script folder
-- each time: both must be there (this folder has a pair).
local G = _G

-- A level file keeps of each object only its name, x, y, angle and
-- "definition" (and owner and startNumber): the game's own table of
-- definitions gives it its shape, size, weight and material again.
local build = {
  ground = function(o)
    createBox(o.name, "", o.x, o.y, 40, 2, 0, 0.8, 0, true, false, 0)
    objects.world[o.name].material = "stone"
  end,
  crate = function(o)
    createBox(o.name, "", o.x, o.y, 2, 2, 1, 0.6, 0.1, true, false, 1)
    objects.world[o.name].material = "wood"
  end,
  ball = function(o)
    createCircle(o.name, "", o.x, o.y, 0.5, 2, 0.5, 0.2, true, 1)
    objects.world[o.name].damageFactors = "ball"
  end,
  flag = function(o) objects.world[o.name] = o end,   -- a mark, no body
}

function saveScene(name)
  for _, o in G.pairs(objects.world) do     -- every entry needs a definition
    o.definition = o.definition
      or o.type == "circle" and "ball" or o.density == 0 and "ground" or "crate"
  end
  -- saveLevel writes the entries of objects.world, not the bodies: this
  -- one, without a body, is written too.
  objects.world.flag = {name = "flag", definition = "flag", x = 38, y = 0, angle = 0}
  createDirectory("levels")
  saveLevel(name)                           -- the data folder's name .. ".lua"
end

function playLevel(name)
  loadLevel(name)                   -- empties the world, runs name .. ".lua"
  objects.world, objects.joints = {}, {}
  for _, o in G.pairs(loadedObjects.world) do
    build[o.definition](o)
    if o.definition ~= "flag" then setRotation(o.name, o.angle) end
  end
end
