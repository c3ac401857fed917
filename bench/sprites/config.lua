-- The sprite scene: the window and the data folder, made at build time in
-- the build tree's bench/sprites/scene. The data path is relative to the
-- game program's folder (the build tree's app/).
name = "Sprite scene"
width = 800
height = 600
datapath = "../bench/sprites/scene"
imagePath = "images"
fontPath = "fonts"
audioPath = "sounds"
localizationPath = "texts"
levelPath = "levels"
scriptPath = "scripts"
deviceModel = "desktop"
publisher = "TrebuchetBench"
product = "SpriteScene"
