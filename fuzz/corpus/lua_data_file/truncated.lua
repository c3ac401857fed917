world = {
    a = {
        x = 1,
