// Calls from Lua into the engine, and table writes from the engine.
#include <benchmark/benchmark.h>

#include "io/InputStream.h"
#include "lua/LuaObject.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "lauxlib.h"

namespace {

const int CALLS_PER_RUN = 1000;

class Target : public lua::LuaObject {
public:
  explicit Target(lua::LuaState* state) : lua::LuaObject(state) {
    registerMethod("setValue", this, &Target::setValue);
  }
  void setValue(lang::String name, float value) { sum += value + static_cast<float>(name.length()); }
  float sum = 0;
};

float bareSum = 0;

int bareSetValue(lua_State* L) {
  size_t n;
  lua_tolstring(L, 1, &n);
  bareSum += static_cast<float>(lua_tonumber(L, 2)) + static_cast<float>(n);
  return 0;
}

// Defines run(), which calls setValue CALLS_PER_RUN times, in table t.
void defineLoop(lua::LuaState& state, lua::LuaTable& t) {
  lua_State* L = state.lua();
  luaL_loadstring(L, "function run() for i = 1, 1000 do setValue('sprite', i) end end");
  state.pushTable(&t);
  lua_setfenv(L, -2);
  state.call(0, 0);
}

void BM_TypedAdapterCall(benchmark::State& s) {
  lua::LuaState state;
  Target target(&state);
  defineLoop(state, target);
  for (auto _ : s)
    target.call("run");
  s.SetItemsProcessed(s.iterations() * CALLS_PER_RUN);
  benchmark::DoNotOptimize(target.sum);
}
BENCHMARK(BM_TypedAdapterCall);

void BM_BareCClosureCall(benchmark::State& s) {
  lua::LuaState state;
  lua::LuaTable t(&state);
  lua_State* L = state.lua();
  state.pushTable(&t);
  lua_pushcclosure(L, bareSetValue, 0);
  lua_setfield(L, -2, "setValue");
  lua_pop(L, 1);
  defineLoop(state, t);
  for (auto _ : s)
    t.call("run");
  s.SetItemsProcessed(s.iterations() * CALLS_PER_RUN);
  benchmark::DoNotOptimize(bareSum);
}
BENCHMARK(BM_BareCClosureCall);

void BM_SetNumber(benchmark::State& s) {
  lua::LuaState state;
  lua::LuaTable t(&state);
  float x = 0;
  for (auto _ : s)
    t.setNumber("xVel", x += 1);
  s.SetItemsProcessed(s.iterations());
}
BENCHMARK(BM_SetNumber);

} // namespace
