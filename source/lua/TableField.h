#ifndef LUA_TABLEFIELD_H
#define LUA_TABLEFIELD_H

// The table getters' type check, shared within the bridge.
#include "lang/Format.h"

struct lua_State;

namespace lua {

// Throws "Tried to get value {key} from table, but type was {found} instead
// of {expected}" unless the value on top of the stack has the expected type.
void checkField(lua_State* L, const lang::FormatArg& key, int expected);

} // namespace lua

#endif
