// Particle effect definitions as particles.lua gives them: Lua source run
// into the table particleTable of a script host's table (bounded memory and
// instructions), then bursts of every effect it names spawned and aged. An
// effect reads or raises an engine exception; the live particles stay within
// the hard limit and each one shows a sprite of its effect.
#include <cstdint>
#include <string>
#include <vector>

#include "host/LuaParticleTable.h"
#include "lang/Throwable.h"
#include "lua/LuaStackRestore.h"
#include "lua/LuaTable.h"
#include "particles/ParticleEffects.h"
#include "support/LuaFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLogs();
  if (size > 1 << 16)
    return 0;
  fuzz::BoundedLua lua;
  lua::LuaState& state = lua.state();
  lua::LuaTable host(&state);
  lua::LuaTable file(&state);
  if (!lua.compileSource(file, std::string(reinterpret_cast<const char*>(data), size), "particles.lua"))
    return 0;
  host.setTable("particleTable", &file);

  // The names of the effects (at most a few).
  std::vector<lang::String> names;
  if (file.isTable("particles")) {
    lua::LuaTable particles = file.getTable("particles");
    lua_State* L = state.lua();
    lua::LuaStackRestore restore(L);
    state.pushTable(&particles);
    lua_pushnil(L);
    while (names.size() < 8 && lua_next(L, -2)) {
      if (lua_type(L, -2) == LUA_TSTRING)
        names.push_back(lang::String(lua_tostring(L, -2)));
      lua_pop(L, 1);
    }
  }
  names.push_back("missing");

  LuaParticleTable table(host);
  ParticleEffects effects(nullptr, &table);
  effects.setSoftLimit(40, 0.5f);
  effects.setHardLimit(125);
  for (int round = 0; round < 3; ++round) {
    for (const lang::String& name : names) {
      lua.run([&] { effects.addParticles(name, 9.5f, 100.f, -200.f, 40.f, 10.f, 0.7f); });
      fuzz::check(effects.particles().size() <= effects.hardLimit());
    }
    for (int step = 0; step < 20; ++step)
      effects.update(round == 2 ? 0.5f : 1.f / 60.f);
  }
  for (int i = 0; i < effects.particles().size(); ++i) {
    const Particle& p = effects.particles()[i];
    fuzz::check(p.system && p.frame >= 1 && p.frame <= p.system->sprites.size());
  }
  return 0;
}
