a = {}
local t = a
for l = 1, 5 do
  for i = 1, 49 do t[i] = i * 0.5 end
  if l < 5 then t[50] = {} t = t[50] end
end
b = {[1] = {x = {0/0, 1/0, -1/0}}, [2] = a}
