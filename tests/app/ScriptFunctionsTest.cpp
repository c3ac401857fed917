// The script host's functions: every one of them, in the order the host
// registers them, and each reachable from the scripts as a function.
#include "GameFixture.h"

#include "lua/LuaObject.h"
#include "lua/LuaStackRestore.h"

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using apptest::GameFixture;

const char* const kFunctions[] = {
    "requestExit", "print", "setBGColor", "captureMouse", "isInFullScreenMode", "createBox",
    "createCircle", "createPolygon", "createJoint", "destroyJoint", "clearVertices", "addVertex",
    "applyImpulse", "applyForce", "setPosition", "setRotation", "setVelocity",
    "setAngularVelocity", "setPhysicsSimulationScale", "setPhysicsEnabled", "isPhysicsEnabled",
    "setTopLeft", "removeObject", "setEditing", "setWorldScale", "setMaxWorldScale", "drawRect",
    "drawTexturedRect", "setRenderState", "loadLevel", "saveLevel", "saveLuaFile",
    "createDirectory", "checkDirectory", "drawGameNative", "drawBackgroundNative",
    "drawParticlesNative", "setSprite", "setMaterial", "setTexture", "setTheme", "setSleeping",
    "drawLine2D", "drawForegroundNative", "setObjectParameter", "clipText", "startNewTrajectory",
    "addToTrajectory", "addPuffToTrajectory", "setLevelLimits", "goToTaskSwitcherLua",
    "setGameOn", "checkForLuaFile", "activateQuilletUI", "activateQuilletUIAtProfile",
    "deactivateQuilletUI", "postHighscore", "unlockAchievement", "showQuilletSplash",
    "isQuilletSplashShowing", "isQuilletUIShowing", "userEnabledQuillet",
    "avoidQuilletBackgroundActivity", "initGameCenter", "getLeaderboardScoresForPlayers",
    "getLeaderboardScoresForRange", "showLeaderboards", "showAchievements", "drawSome",
    "logFlurryEvent", "logFlurryEventWithParam", "logFlurryEventWithParams", "getAngle",
    "doesMouseClickSetsTouchCount", "getWorldPoint", "printGlobals", "playVideo",
    "setMaxTranslation",
};

class ScriptFunctions : public GameFixture {};

TEST_F(ScriptFunctions, AllSeventyEightInRegistrationOrder) {
  start();
  const auto& host = dynamic_cast<const lua::LuaObject&>(app->scriptHost()->table());
  const lang::Array<lang::String>& names = host.registeredNames();
  const int expected = static_cast<int>(sizeof kFunctions / sizeof kFunctions[0]);
  ASSERT_EQ(78, expected);
  ASSERT_EQ(expected, names.size());
  for (int i = 0; i < expected; ++i) {
    EXPECT_EQ(std::string(kFunctions[i]), std::string(names[i].c_str())) << "function " << i + 1;
    EXPECT_EQ("", run(std::string("_G.assert(_G.type(") + kFunctions[i] + ") == 'function')"))
        << kFunctions[i];
  }
}

// The engine object behind a table of registered functions ([0] holds it).
const lua::LuaObject& objectOf(lua::LuaState& state, const char* global) {
  lua_State* L = state.lua();
  lua::LuaStackRestore restore(L);
  lua_getglobal(L, global);
  lua_rawgeti(L, -1, 0);
  return *static_cast<const lua::LuaObject*>(lua_touserdata(L, -1));
}

// The n-th (from 0) name of a comma-separated list.
std::string parameter(const std::string& list, int n) {
  std::vector<std::string> names;
  std::string name;
  for (char c : list + ",") {
    if (c == ',') {
      names.push_back(name);
      name.clear();
    } else if (c != ' ' || !name.empty()) {
      name += c;
    }
  }
  if (n >= static_cast<int>(names.size()))
    return "";
  while (!names[n].empty() && names[n].back() == ' ')
    names[n].pop_back();
  return names[n];
}

// Every function that the scripts get from the engine, the host's, res's
// and particles', and every parameter it names: an argument of the wrong
// type (a function, which none takes) at each position is refused with the
// function and that parameter. Each refusal's position then gets a value of
// the type asked for, until every named position was refused once, so no
// function runs with all of its arguments right. A function that reads
// its own arguments may take a position without a check (the flag of
// createSpriteSheet, createJoint's coordType, isAudioPlaying's voice or
// clip: a value of any type); those are listed.
TEST_F(ScriptFunctions, EveryArgumentOfTheWrongTypeNamesItsFunctionAndParameter) {
  const std::set<std::string> unchecked = {
      "createSpriteSheet reload",     "createCompoSpriteSet reload", "createBitmapFont reload",
      "createTextGroupSet reload",    "createSystemFont flag",       "createJoint coordType",
      "isAudioPlaying voice or clip",
  };
  start();
  const struct {
    const char* prefix;
    const lua::LuaObject* object;
  } owners[] = {
      {"", &dynamic_cast<const lua::LuaObject&>(host())},
      {"_G.res.", &objectOf(state(), "res")},
      {"_G.particles.", &objectOf(state(), "particles")},
  };
  const std::regex refused("^Excepted type ([A-Z]+) at stack position ([0-9]+) but found "
                           "[A-Z]+(, argument (.*) of ([A-Za-z0-9]+))?\n?(.|\n)*$");
  int functions = 0;
  for (const auto& owner : owners) {
    const lang::Array<lang::String>& names = owner.object->registeredNames();
    const lang::Array<lang::String>& lists = owner.object->registeredParameters();
    ASSERT_EQ(names.size(), lists.size());
    for (int i = 0; i < names.size(); ++i) {
      const std::string name = names[i].c_str(), list = lists[i].c_str();
      const int count = lua::LuaObject::parameterCount(list.c_str());
      if (count == 0)
        continue;
      ++functions;
      std::vector<std::string> args(count, "_G.tostring");
      std::set<int> reported;
      for (int call = 0; call < count && static_cast<int>(reported.size()) < count; ++call) {
        std::string source = "ok, message = _G.pcall(" + std::string(owner.prefix) + name;
        for (const std::string& a : args)
          source += ", " + a;
        ASSERT_EQ("", run(source + ")")) << name;
        const std::string message = eval("message");
        std::smatch m;
        if (!std::regex_match(message, m, refused))
          break;
        const int position = std::stoi(m[2].str());
        ASSERT_TRUE(position >= 1 && position <= count) << name << ": " << message;
        EXPECT_EQ(", argument " + parameter(list, position - 1) + " of " + name, m[3].str())
            << owner.prefix << name << ": " << message;
        ASSERT_TRUE(reported.insert(position).second) << name << ": " << message;
        const std::string type = m[1].str();
        args[position - 1] = type == "STRING" ? "''" : type == "NUMBER" ? "1" : "true";
      }
      for (int p = 0; p < count; ++p)
        if (!reported.count(p + 1))
          EXPECT_TRUE(unchecked.count(name + " " + parameter(list, p)))
              << owner.prefix << name << ": " << parameter(list, p) << " never refused";
    }
  }
  // All but the 41 that take no argument or ignore every one.
  EXPECT_EQ(83, functions);
}

} // namespace
