width = 640
error("no configuration here")
