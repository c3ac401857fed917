// The particle effects' Lua table.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "host/Particles.h"
#include "io/ByteArrayInputStream.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

namespace {

// Runs short Lua chunks against Particles, whose functions the chunks reach through the state's
// globals, and checks what arrives in the C++ effects or comes back as an error. Chunks are
// compiled into host, so the globals they set land there, while the state's own globals are
// reached through host's _G entry. The tests cover the conversion of limits, calls made after the
// Particles object is destroyed, and the exact error text for an effect that cannot be read.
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
  // Particles can be built before particleTable exists, because the effect's table is read when
  // addParticles runs.
  Particles particles(&state, host, nullptr);
  io::ByteArrayInputStream in(source, static_cast<int>(std::strlen(source)));
  host.compile(in);
  // Fractions are dropped, not rounded: 3.9 gives 3 here, and 100.5 gives 100 below.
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
  // The functions outlive the Particles object destroyed above, so the call must raise a Lua
  // error, which pcall turns into ok = false and a message.
  const char* source = "ok, message = _G.pcall(_G.particles.setHardLimit, 3)";
  host.setTable("_G", &state.globals());
  io::ByteArrayInputStream in(source, static_cast<int>(std::strlen(source)));
  host.compile(in);
  EXPECT_FALSE(host.getBoolean("ok"));
  EXPECT_NE(std::string(host.getString("message").c_str()).find("after its particle effects"),
            std::string::npos);
}

} // namespace

namespace {

// A read of an effect names the table it read and addParticles.
TEST(LuaParticles, AnEffectThatCannotBeReadIsNamed) {
  // Leaves out gravityX, gravityY and sprites, so that each case can supply or omit them.
  const std::string fields =
      "minVel = 0, maxVel = 0, minAngleVel = 0, maxAngleVel = 0, minScaleBegin = 1, "
      "maxScaleBegin = 1, minScaleEnd = 1, maxScaleEnd = 1, lifeTime = 2, sheet = 'fx'";
  struct Case {
    std::string table;
    const char* error;
  };
  // The fault moves outwards from a field to particleTable itself. In the sprites case the key 2
  // is the Lua index of the number 5. The last message has no path, as the read starts at host.
  const Case cases[] = {
      {"particleTable = { particles = { dust = { gravityY = 0, " + fields +
           ", sprites = {'a'} } } }",
       "Tried to get value gravityX from table, but type was NIL instead of NUMBER, in "
       "particleTable.particles.dust, read by addParticles"},
      {"particleTable = { particles = { dust = { gravityX = 0, gravityY = 0, " + fields + " } } }",
       "Tried to get value sprites from table, but type was NIL instead of TABLE, in "
       "particleTable.particles.dust, read by addParticles"},
      {"particleTable = { particles = { dust = { gravityX = 0, gravityY = 0, " + fields +
           ", sprites = {'a', 5} } } }",
       "Tried to get value 2 from table, but type was NUMBER instead of STRING, in "
       "particleTable.particles.dust.sprites, read by addParticles"},
      {"particleTable = { particles = { smoke = {} } }",
       "Tried to get value dust from table, but type was NIL instead of TABLE, in "
       "particleTable.particles, read by addParticles"},
      {"particleTable = {}",
       "Tried to get value particles from table, but type was NIL instead of TABLE, in "
       "particleTable, read by addParticles"},
      {"", "Tried to get value particleTable from table, but type was NIL instead of TABLE, "
           "read by addParticles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    // A new state for each case keeps an earlier particleTable from hiding a missing one.
    lua::LuaState state;
    lua::LuaTable host(&state);
    host.setTable("_G", &state.globals());
    Particles particles(&state, host, nullptr);
    const std::string source =
        c.table + "\nok, message = _G.pcall(_G.particles.addParticles, 'dust', 1, 0, -10, 4, 4, 0)";
    io::ByteArrayInputStream in(source.c_str(), static_cast<int>(source.size()));
    host.compile(in);
    EXPECT_FALSE(host.getBoolean("ok"));
    // Compares the whole text, so a chunk position or call stack added to the message would fail
    // here.
    EXPECT_EQ(std::string(host.getString("message").c_str()), c.error);
  }
}

} // namespace
