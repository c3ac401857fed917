-- The resources that tools/make_volm.py writes from hud.json into the data
-- folder: loadHud() from createStartUpAssets, drawHud() from update.
local res = _G.res

function loadHud()
  res.createSpriteSheet("images/HUD.dat")     -- loads images/hud.png
  res.createBitmapFont("fonts/bars.dat")      -- loads fonts/bars.png
  res.createTextGroupSet("texts/HUD_TEXTS.dat")
  res.loadLocale("HUD_TEXTS", "en_EN")
  res.useFont("bars")
end

function drawHud()
  res.drawSprite("HUD", "SHADE", 36, 12, "TOP", "LEFT", 28, 16)  -- stretched
  res.drawSprite("HUD", "COIN", 24, 24)       -- its pivot at (24, 24)
  res.drawString("HUD_TEXTS", "TALLY", 40, 24, "BASELINE", "LEFT")
end
