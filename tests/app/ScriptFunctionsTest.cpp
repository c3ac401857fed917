// The script host's functions: every one of them, in the order the host
// registers them, and each reachable from the scripts as a function.
#include "GameFixture.h"

#include "lua/LuaObject.h"

#include <string>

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

} // namespace
