#include "lua/LuaObject.h"

#include "lang/Exception.h"
#include "lang/Format.h"
#include "lauxlib.h"
#include "lua/LuaStackRestore.h"
#include "LuaInternals.h"

namespace lua {

namespace {

const char kDestroyed[] = "Trying to use an object that has been destroyed";

} // namespace

LuaObject::LuaObject(LuaState* state, const char* destroyedMessage)
    : LuaTable(state), destroyedMessage_(destroyedMessage ? destroyedMessage : kDestroyed),
      closures_(LUA_NOREF) {
  if (!state)
    return;
  lua_State* L = state->lua();
  LuaStackRestore restore(L);
  push();
  lua_pushlightuserdata(L, static_cast<LuaObject*>(this));
  lua_rawseti(L, -2, 0);
  lua_pushstring(L, "_G");
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  lua_rawset(L, -3);
  lua_pushstring(L, "this");
  lua_pushvalue(L, -2);
  lua_rawset(L, -3);
  lua_newtable(L);
  closures_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaObject::~LuaObject() {
  if (!state() || closures_ == LUA_NOREF)
    return;
  // Every function registered here, wherever scripts keep it, loses its object.
  lua_State* L = state()->lua();
  LuaStackRestore restore(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, closures_);
  for (int i = 1, n = static_cast<int>(lua_objlen(L, -1)); i <= n; ++i)
    cut(L, i, nullptr);
  luaL_unref(L, LUA_REGISTRYINDEX, closures_);
}

void LuaObject::cutOff(const char* name, const lang::String& message) {
  lua_State* L = lua();
  LuaStackRestore restore(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, closures_);
  for (int i = 0; i < names_.size(); ++i)
    if (names_[i] == name)
      cut(L, i + 1, &message);
}

// The closure at index of the list on the top of the stack loses its
// object; with a message it raises that one instead of the object's.
void LuaObject::cut(lua_State* L, int index, const lang::String* message) {
  lua_rawgeti(L, -1, index);
  lua_pushlightuserdata(L, nullptr);
  lua_setupvalue(L, -2, 1);
  if (message) {
    pushString(L, *message);
    lua_setupvalue(L, -2, 3);
  }
  lua_pop(L, 1);
}

void LuaObject::registerMethod(const char* name, const MethodBinding& binding,
                               lua_CFunction adapter, const char* parameters) {
  lua_State* L = lua();
  LuaStackRestore restore(L);
  names_.add(name);
  parameters_.add(parameters ? parameters : "");
  push();
  lua_pushstring(L, name);
  lua_pushlightuserdata(L, binding.object);
  void* method = lua_newuserdata(L, static_cast<size_t>(binding.methodSize));
  std::memcpy(method, binding.method, static_cast<size_t>(binding.methodSize));
  pushString(L, destroyedMessage_);
  lua_pushlightuserdata(L, state());
  lua_pushstring(L, name);
  lua_pushstring(L, parameters ? parameters : "");
  lua_pushcclosure(L, adapter, 6);
  lua_rawgeti(L, LUA_REGISTRYINDEX, closures_);
  lua_pushvalue(L, -2);
  lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2)) + 1);
  lua_pop(L, 1);
  lua_settable(L, -3);
}

// The closures' upvalues are read in place: these run on every native call.

void* LuaObject::liveObject(lua_State* L, const void** method) {
  void* object = upvalueUserdata(L, 1);
  if (!object)
    lang::throwFormatted(lua_tostring(L, lua_upvalueindex(3)));
  *method = upvalueUserdata(L, 2);
  return object;
}

namespace {

// The n-th (from 1) name of a comma-separated list, without the blanks
// around it; "" past its end.
lang::String parameterName(const char* parameters, int n) {
  const char* p = parameters;
  for (int i = 1; i < n && p; ++i) {
    p = std::strchr(p, ',');
    if (p)
      ++p;
  }
  if (!p)
    return lang::String();
  while (*p == ' ')
    ++p;
  const char* end = p;
  while (*end && *end != ',')
    ++end;
  while (end > p && end[-1] == ' ')
    --end;
  lang::String name;
  name.assign(p, static_cast<int>(end - p));
  return name;
}

} // namespace

int LuaObject::parameterCount(const char* parameters) {
  if (!parameters || !*parameters)
    return 0;
  int count = 1;
  for (const char* p = parameters; *p; ++p)
    count += *p == ',';
  return count;
}

void LuaObject::checkParameters(const char* name, const char* parameters, int count) {
  int named = parameterCount(parameters);
  if (named != 0 && named != count)
    lang::throwFormatted("{0}: {1} parameter names for {2} parameters", name, named, count);
}

// Read on a failed check only: the running function is one of the
// object's closures when its fourth upvalue is the state and its fifth and
// sixth are strings (a closure of another kind has fewer or others).
lang::String LuaObject::argumentOf(lua_State* L, const LuaState* state, int index) {
  lua_Debug ar;
  if (index <= 0 || !lua_checkstack(L, 4) || !lua_getstack(L, 0, &ar))
    return lang::String();
  LuaStackRestore restore(L);
  if (!lua_getinfo(L, "f", &ar) || !lua_iscfunction(L, -1) || !lua_getupvalue(L, -1, 4) ||
      lua_touserdata(L, -1) != state || !lua_getupvalue(L, -2, 5) ||
      lua_type(L, -1) != LUA_TSTRING || !lua_getupvalue(L, -3, 6) || lua_type(L, -1) != LUA_TSTRING)
    return lang::String();
  lang::String parameter = parameterName(lua_tostring(L, -1), index);
  if (parameter.empty())
    parameter = lang::Format("{0}", index).format();
  return lang::String(", argument ") + parameter + " of " + lua_tostring(L, -2);
}

LuaState* LuaObject::owner(lua_State* L) {
  return static_cast<LuaState*>(upvalueUserdata(L, 4));
}

} // namespace lua
