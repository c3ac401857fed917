-- a level made by hand: locals, constructors and computed values
local w, h = 4, 2
local function block(x, y, d) return { x = x, y = y, angle = 0, name = d .. x, definition = d } end
world = { a = block(1, 2, "Wood"), b = block(w * 2, h - 1, "Ice") }
local shared = { 1, 2, 3 }
cameras = { shared, shared, { shared } }
counts = { [1] = w, [2] = h, [w + h] = -0 }
_G = { ignored = true }
theme = nil
