-- Points needed for one, two and three stars, per level; the engine runs
-- this file into starTable.
level1 = {3000, 6000, 9000}
level2 = {3000, 7000, 11000}
level3 = {4000, 9000, 14000}
