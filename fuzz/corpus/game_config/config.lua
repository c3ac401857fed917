-- The sample game: its window and its data folder, "sample" beside the
-- program. The paths below it are relative to that folder.
name = "Trebuchet"
width = 800
height = 600
framerate = 60
datapath = "sample"
imagePath = "images"
fontPath = "fonts"
audioPath = "sounds"
localizationPath = "texts"
levelPath = "levels"
scriptPath = "scripts"
deviceModel = "desktop"
publisher = "TrebuchetSample"
product = "Sample"
