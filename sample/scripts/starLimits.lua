-- Points needed for one, two and three stars, per level; the engine runs
-- this file into starTable, and only a won level gets them. Three stars
-- take every lantern down with the blocks around them (or with stones to
-- spare); no single stone on level 1 takes more than two lanterns, none on
-- level 2 both of its own, so two good shots there leave one stone over
-- (its 2,000 points): on level 2 they give about 7,400 to 9,000, two stars;
-- three take two shots that bring down nearly every block as well.
level1 = {2000, 4000, 6000}
level2 = {3000, 6000, 9200}
level3 = {3000, 7000, 10500}
