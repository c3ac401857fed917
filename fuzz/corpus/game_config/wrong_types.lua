width = "800"
name = 5
