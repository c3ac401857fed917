-- Points needed for one, two and three stars, per level; the engine runs
-- this file into starTable.
level1 = {2000, 5000, 8000}
level2 = {3000, 7000, 11000}
level3 = {4000, 9000, 14000}
