width = 800
height = 
