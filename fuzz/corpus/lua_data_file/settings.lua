audioEnabled = true
musicVolume = 0.8
sfxVolume = 1
language = "en"
playtime = 3723.5
lastLevel = "episode1/level03"
fullscreen = false
