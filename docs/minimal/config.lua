-- The minimal game's window and data folder. Paths are relative to the
-- program's folder; the game's scripts are in minimal/scripts/.
name = "Minimal"
width = 800
height = 600
framerate = 60
datapath = "minimal"
scriptPath = "scripts"
publisher = "TrebuchetExamples"
product = "Minimal"
