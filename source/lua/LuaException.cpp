#include "lua/LuaException.h"

namespace lua {

void throwLuaException(LuaException e) { throw e; }

} // namespace lua
