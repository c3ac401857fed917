local base = "data"
datapath = base .. "/game"
width, height = 1024, 768
orientation = 45 * 6
framerate = -1
product = 12
