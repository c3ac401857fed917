-- The script folder's blocks.lua: every loadLevel runs it into blockTable,
-- in place of the table before. It holds what collisions read: the
-- projectile's damage factors (a material they do not name counts 1).
damageFactors = {
  ball = {damageMultiplier = {wood = 1}, velocityMultiplier = {wood = 1}},
}
