// The physics world and the particle effects over real Lua tables and
// script functions.
#include <cstring>
#include <string>

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "host/LuaParticleTable.h"
#include "host/LuaPhysicsScripts.h"
#include "host/ScriptCallbacks.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Exception.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "particles/ParticleEffects.h"
#include "physics/PhysicsWorld.h"

namespace {

// Drives a PhysicsWorld whose rules read and write real Lua tables and call script functions, then
// checks the results from both sides. The fixture compiles the scripts' tables and callbacks into
// host; a test creates bodies, gives each one its table through add, sets a velocity and advances
// the world. Hits then show up as strings in the Lua list calls, as changed table fields, as new
// body velocities or as a LuaException. Other tests check joint tables and read particle effects
// straight from the table.
class LuaWorld : public ::testing::Test {
protected:
  // callbacks is not listed but is still built before scripts, which takes it, because members are
  // initialised in the order of their declaration.
  LuaWorld() : host(&state), objects(&state), scripts(host, objects, callbacks), world(&scripts, nullptr) {
    // Makes the objects table visible to scripts under that name, so the chunk below can fill it
    // and the tests can read it from C++. It has to come before run, which assigns to
    // objects.world.
    host.setTable("objects", &objects);
    host.setTable("_G", &state.globals());
    run("objects.world = {}\n"
        "objects.joints = {}\n"
        "scoreTable = { blocks = { score = 100 } }\n"
        "blockTable = { damageFactors = { normal = {\n"
        "  damageMultiplier = { wood = 2 }, velocityMultiplier = { wood = 0.5 } } } }\n"
        "calls = {}\n"
        "function birdCollision(a, b, impact, damage)\n"
        "  calls[#calls + 1] = a .. ' ' .. b .. ' ' .. impact .. ' ' .. damage end\n"
        "function blockCollision(a, b, damage, damaged)\n"
        "  calls[#calls + 1] = a .. ' ' .. b .. ' ' .. damage .. ' ' .. (damaged and 'y' or 'n')\n"
        "  scoreTable.blocks.score = 999 end\n"
        "removed = 0\n"
        "function removeBlocks() removed = removed + 1 end\n");
  }

  // Compiles and executes the chunk with host as the place for its globals. State carries over
  // between calls, so a later chunk can replace a function or table set by an earlier one.
  void run(const char* source) {
    io::ByteArrayInputStream in(source, static_cast<int>(std::strlen(source)));
    host.compile(in);
  }

  // An object with its table objects.world[name] = { name = name } plus fields.
  RenderObjectData& add(RenderObjectData& object, const std::string& fields) {
    // The name is pasted between single quotes without escaping, so it must not contain a quote.
    // Empty fields leave a trailing comma, which Lua allows in a table constructor.
    std::string source = "objects.world['" + std::string(object.name.c_str()) + "'] = { name = '" +
                         object.name.c_str() + "', " + fields + " }";
    run(source.c_str());
    // Ties the body's data to the Lua table just made. The object is created in the world first
    // and gets its table here, so add has to run before the world is advanced.
    object.table = objects.getTable("world").getTable(object.name);
    return object;
  }

  // Returns the i-th recorded callback, counted from 1 as in Lua. The text is copied into a
  // std::string before the temporary it comes from is gone.
  std::string call(int i) {
    return host.getTable("calls").getString(i).c_str();
  }

  // The order of these members matters: state comes first because both tables take its address,
  // and world comes last because it uses scripts. Destruction runs the other way round, so the
  // state outlives its users.
  lua::LuaState state;
  lua::LuaTable host;
  lua::LuaTable objects;
  ScriptCallbacks callbacks;
  LuaPhysicsScripts scripts;
  PhysicsWorld world;
};

// Builds a definition with y = 0 and fixed values for what the tests don't vary. Tests that need
// another zOrder change it on the returned copy.
ObjectDef def(const char* name, float x, float density, bool isBird) {
  return ObjectDef{name, "", x, 0.f, density, 0.5f, 0.f, true, isBird, 0.f};
}

TEST_F(LuaWorld, ProjectileBreaksABlock) {
  // The limit is static and so shared by all worlds. It is set back to 2 after the step, or later
  // tests would run with 10.
  PhysicsWorld::setMaxTranslation(10.f);
  add(world.createBox(def("bird", 0.f, 1.f, true), 1.f, 1.f), "damageFactors = 'normal'");
  // The centres are 0.9 apart and the boxes are 1 wide, so they overlap from the start and the
  // first step already produces the hit.
  add(world.createBox(def("block", 0.9f, 0.f, false), 1.f, 1.f),
      "material = 'wood', strength = 15, defence = 1");
  world.setVelocity("bird", math::float2(100.f, 0.f));
  world.advance(PhysicsWorld::STEP);
  PhysicsWorld::setMaxTranslation(2.f);
  // I = 10, D = 20 (wood doubles), E = 19 > 15: broken; h = 5 / 20 * 0.5.
  EXPECT_EQ(call(1), "bird block 20 15");
  // The full 19 is taken off, so strength goes below zero: 15 - 19 = -4. The callback was given 15
  // instead.
  EXPECT_FLOAT_EQ(objects.getTable("world").getTable("block").getNumber("strength"), -4.f);
  // The factor is 5 / 20 * 0.5 = 0.125, with 0.5 from wood's velocityMultiplier, so the speed of
  // 100 falls to 12.5.
  EXPECT_FLOAT_EQ(world.find("bird")->body->GetLinearVelocity().x, 12.5f);
  EXPECT_EQ(host.getNumber("removed"), 1.f);
  // Write-back: the projectile's velocity, everyone's pose and state.
  lua::LuaTable bird = objects.getTable("world").getTable("bird");
  // The table holds the speed after the hit, not the 100 set before the step.
  EXPECT_FLOAT_EQ(bird.getNumber("xVel"), 12.5f);
  EXPECT_FALSE(bird.getBoolean("sleeping"));
  EXPECT_FALSE(objects.getTable("world").getTable("block").isNumber("xVel"));
}

TEST_F(LuaWorld, BlockScoreReadBeforeTheCallback) {
  add(world.createBox(def("a", 0.f, 1.f, false), 1.f, 1.f), "strength = 10, defence = 2");
  add(world.createBox(def("b", 0.9f, 0.f, false), 1.f, 1.f), "");
  world.setVelocity("a", math::float2(50.f, 0.f));
  world.advance(PhysicsWorld::STEP);
  const std::string c = call(1);
  // The test accepts either order of the two names. The 5 is the damage before the defence of 2 is
  // taken off.
  EXPECT_TRUE(c == "a b 5 y" || c == "b a 5 y") << c;
  // Damage 5 less defence 2 leaves 3, and the score gains 30. The callback sets it to 999, so 130
  // shows that the old 100 was read before the call and the sum stored after it.
  EXPECT_FLOAT_EQ(host.getTable("scoreTable").getTable("blocks").getNumber("score"), 130.f);
}

TEST_F(LuaWorld, ScriptErrorsLeaveTheFrameWithTheirCallStack) {
  // Replaces the fixture's callback. error is reached through _G because host has no such global
  // of its own.
  run("function blockCollision() _G.error('boom') end");
  add(world.createBox(def("a", 0.f, 1.f, false), 1.f, 1.f), "strength = 10");
  add(world.createBox(def("b", 0.9f, 1.f, false), 1.f, 1.f), "strength = 10");
  try {
    world.advance(PhysicsWorld::STEP);
    // FAIL returns from the test, so the lock check at the end runs only if the error arrived.
    FAIL() << "no error";
  } catch (const lua::LuaException& e) {
    std::string text = e.getMessage().format().c_str();
    EXPECT_NE(text.find("boom"), std::string::npos) << text;
    EXPECT_NE(text.find("Call stack:"), std::string::npos) << text;
  }
  // Box2D locks its world during a step, and bodies can't be created or destroyed while it is
  // locked. The error must therefore not leave the lock set behind it.
  EXPECT_FALSE(world.locked());
}

// A strength held as a numeric text passes the number test, and fails the
// getter only where the rules read its value: after the defence check.
TEST_F(LuaWorld, NumericTextIsATypeErrorWhereTheValueIsRead) {
  // Each pair differs in defence alone. With D = 5 and defence 6, or D = 20 and defence 50,
  // nothing gets through, so the text is not read as a number and no error follows.
  const struct {
    const char* what;
    bool projectile;    // a is a projectile (D = 20 on wood) or a block (D = 5)
    const char* fields; // of the block that a hits (projectile) or of a itself
    bool throws;
  } cases[] = {
      {"block", false, "strength = '10'", true},
      {"block, defence above D", false, "strength = '10', defence = 6", false},
      {"projectile", true, "material = 'wood', strength = '10'", true},
      {"projectile, defence above D", true, "material = 'wood', strength = '10', defence = 50",
       false},
  };
  PhysicsWorld::setMaxTranslation(10.f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    add(world.createBox(def("a", 0.f, 1.f, c.projectile), 1.f, 1.f),
        c.projectile ? "damageFactors = 'normal'" : c.fields);
    add(world.createBox(def("b", 0.9f, 0.f, false), 1.f, 1.f), c.projectile ? c.fields : "");
    // Speed 50 gives D = 5; speed 100 gives 10, which wood's multiplier doubles to 20.
    world.setVelocity("a", math::float2(c.projectile ? 100.f : 50.f, 0.f));
    if (c.throws) {
      EXPECT_THROW(world.advance(PhysicsWorld::STEP), lua::LuaException);
    } else {
      EXPECT_NO_THROW(world.advance(PhysicsWorld::STEP));
      // The callback runs once even though the defence absorbs the whole hit.
      EXPECT_EQ(1, host.getTable("calls").size());
    }
    // All cases share one fixture, so the list is emptied and both names are freed for the next
    // case. Removal also has to work after a throw.
    run("calls = {}");
    world.removeObject("a");
    world.removeObject("b");
  }
  PhysicsWorld::setMaxTranslation(2.f);
}

// A getter's error while the rules read the scripts' tables names the table
// that was read and what read it.
TEST_F(LuaWorld, GetterErrorsNameTheTableAndTheReader) {
  // The start common to all the messages; each case holds only the rest, from the key onwards.
  const char kType[] = "Tried to get value ";
  const struct {
    const char* what;
    const char* change; // run before the hit
    bool projectile;    // a is a projectile, else a block
    const char* a;      // a's fields
    const char* b;      // the fields of b, the block a hits
    float zOrder;       // a's; 999 makes a a circle that ignores immovable objects (the
                        // filter reads b's material)
    const char* message;
  } cases[] = {
      {"block's material", "", true, "damageFactors = 'normal'", "strength = 15", 0.f,
       "material from table, but type was NIL instead of STRING, in objects.world.b, read by a "
       "projectile impact"},
      {"projectile's damage factors", "", true, "", "material = 'wood'", 0.f,
       "damageFactors from table, but type was NIL instead of STRING, in objects.world.a, read by "
       "a projectile impact"},
      {"unknown damage factors", "", true, "damageFactors = 'stone'", "material = 'wood'", 0.f,
       "stone from table, but type was NIL instead of TABLE, in blockTable.damageFactors, read by "
       "a projectile impact"},
      {"damage factors without a subtable",
       "blockTable.damageFactors.normal.velocityMultiplier = nil", true,
       "damageFactors = 'normal'", "material = 'wood'", 0.f,
       "velocityMultiplier from table, but type was NIL instead of TABLE, in "
       "blockTable.damageFactors.normal, read by a projectile impact"},
      {"a multiplier as text", "blockTable.damageFactors.normal.damageMultiplier.wood = '2'", true,
       "damageFactors = 'normal'", "material = 'wood'", 0.f,
       "wood from table, but type was STRING instead of NUMBER, in "
       "blockTable.damageFactors.normal.damageMultiplier, read by a projectile impact"},
      {"no block table", "blockTable = nil", true, "damageFactors = 'normal'", "material = 'wood'",
       0.f,
       "blockTable from table, but type was NIL instead of TABLE, in the host table, read by a "
       "projectile impact"},
      {"no block score", "scoreTable.blocks = 5", false, "strength = 10", "strength = 10", 0.f,
       "blocks from table, but type was NUMBER instead of TABLE, in scoreTable, read by a block "
       "collision"},
      {"strength as text", "", false, "strength = '10'", "", 0.f,
       "strength from table, but type was STRING instead of NUMBER, in objects.world.a, read by a "
       "block collision"},
      {"the filter", "", false, "", "", 999.f,
       "material from table, but type was NIL instead of STRING, in objects.world.b, read by the "
       "collision filter"},
  };
  // Run again before each case, because changes such as blockTable = nil would otherwise carry
  // over into the next one.
  const std::string tables = "scoreTable = { blocks = { score = 100 } }\n"
                             "blockTable = { damageFactors = { normal = {\n"
                             "  damageMultiplier = { wood = 2 }, velocityMultiplier = { wood = 0.5 } } } }\n";
  PhysicsWorld::setMaxTranslation(10.f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run(tables.c_str());
    run(c.change);
    ObjectDef a = def("a", 0.f, 1.f, c.projectile);
    a.zOrder = c.zOrder;
    // The circle is needed only for the filter case, where b has no material and the error comes
    // from deciding whether the two may collide.
    add(c.zOrder == 999.f ? world.createCircle(a, 0.5f) : world.createBox(a, 1.f, 1.f), c.a);
    add(world.createBox(def("b", 0.9f, 0.f, false), 1.f, 1.f), c.b);
    world.setVelocity("a", math::float2(c.projectile ? 100.f : 50.f, 0.f));
    try {
      world.advance(PhysicsWorld::STEP);
      // Records the failure without returning, so the objects are still removed and the remaining
      // cases run.
      ADD_FAILURE() << "no error";
    } catch (const lua::LuaException& e) {
      // The text is compared whole, so the key, both types, the table's path and the reader must
      // all match.
      EXPECT_EQ(std::string(kType) + c.message, e.getMessageText().c_str());
    }
    world.removeObject("a");
    world.removeObject("b");
  }
  PhysicsWorld::setMaxTranslation(2.f);
}

TEST_F(LuaWorld, JointTables) {
  add(world.createBox(def("a", 0.f, 1.f, false), 1.f, 1.f), "");
  add(world.createBox(def("b", 3.f, 1.f, false), 1.f, 1.f), "");
  // The joint's table is made by the script, as the objects' tables are, and is there before the
  // world writes to it.
  run("objects.joints.j = { name = 'j' }");
  world.createJoint("j", "a", "b", 1.f, 0, nullptr);
  // Advancing by zero time is enough to have the joint's values written: x2 becomes 3, the x of b.
  world.advance(0.f);
  EXPECT_FLOAT_EQ(objects.getTable("joints").getTable("j").getNumber("x2"), 3.f);
  world.removeObject("a");
  // Removing a body also removes the table entry of a joint attached to it.
  EXPECT_FALSE(objects.getTable("joints").isTable("j"));
}

TEST_F(LuaWorld, ParticleEffectsFromTheTable) {
  // The animation entry is what the animated check below relies on. broken holds a text that is no
  // number, so its first field already fails.
  run("particleTable = { particles = { dust = {\n"
      "  gravityX = 0, gravityY = 5, minVel = 1, maxVel = 2, minAngleVel = 0, maxAngleVel = 1,\n"
      "  minScaleBegin = 1, maxScaleBegin = 1, minScaleEnd = 0, maxScaleEnd = 0, lifeTime = 2,\n"
      "  sheet = 'fx', animation = 'lifeTime', sprites = { 'a', 'b', 'c' } },\n"
      "  broken = { gravityX = 'x' } } }");
  LuaParticleTable table(host);
  ParticleSystemData dust;
  table.readEffect("dust", dust);
  EXPECT_TRUE(dust.animated);
  EXPECT_EQ(dust.sprites.size(), 3);
  // Lua's third sprite has index 2 here, as the C++ list counts from 0.
  EXPECT_EQ(dust.sprites[2], "c");
  EXPECT_EQ(dust.sheet, "fx");
  EXPECT_FLOAT_EQ(dust.gravityY, 5.f);
  ParticleSystemData broken;
  EXPECT_THROW(table.readEffect("broken", broken), lua::LuaException);
  // An effect that is absent throws as well, rather than leaving the data at its defaults.
  EXPECT_THROW(table.readEffect("missing", broken), lua::LuaException);
}

} // namespace
