// The particle effects' Lua table.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "host/Particles.h"
#include "io/ByteArrayInputStream.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

namespace {

TEST(LuaParticles, TheGlobalTable) {
  lua::LuaState state;
  lua::LuaTable host(&state);
  host.setTable("_G", &state.globals());
  const char* source =
      "particleTable = { particles = { dust = {\n"
      "  gravityX = 0, gravityY = 0, minVel = 0, maxVel = 0, minAngleVel = 0, maxAngleVel = 0,\n"
      "  minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 1, maxScaleEnd = 1, lifeTime = 2,\n"
      "  sheet = 'fx', sprites = { 'a' } } } }\n"
      "_G.particles.setHardLimit(3.9)\n"
      "_G.particles.setSoftLimit(100.5, 0.25)\n"
      "_G.particles.addParticles('dust', 5, 0, -10, 4, 4, 0)\n";
  Particles particles(&state, host, nullptr);
  io::ByteArrayInputStream in(source, static_cast<int>(std::strlen(source)));
  host.compile(in);
  EXPECT_EQ(particles.effects().hardLimit(), 3);
  EXPECT_EQ(particles.effects().softLimit(), 100);
  EXPECT_EQ(particles.effects().softLimitFactor(), 0.25f);
  EXPECT_EQ(particles.effects().particles().size(), 3); // cut to the hard limit
}

} // namespace

namespace {

TEST(LuaParticles, CallsAfterTheEffectsAreGone) {
  lua::LuaState state;
  lua::LuaTable host(&state);
  { Particles particles(&state, host, nullptr); }
  const char* source = "ok, message = _G.pcall(_G.particles.setHardLimit, 3)";
  host.setTable("_G", &state.globals());
  io::ByteArrayInputStream in(source, static_cast<int>(std::strlen(source)));
  host.compile(in);
  EXPECT_FALSE(host.getBoolean("ok"));
  EXPECT_NE(std::string(host.getString("message").c_str()).find("after its particle effects"),
            std::string::npos);
}

} // namespace
