local one = 1
local also = one
inf, ninf, nan, minus = 1/0, -1/0, 0/0, -(1/0)
sum = -(also + 2) * -(1/0 - 2.5) % 7 ^ one
list = {1/0, -(0/0), -one, one - 1, {x = -(one * 2)}}
(function()
  half = one / 2
end)();
