/*
 * Gives the game scripts their native functions. The constructor enters each one under its script
 * name in this object's own Lua table, and a script's call then reaches a short method that passes
 * the arguments on to the GameLua host, where the state and most rules live. Functions added with
 * registerMethod receive converted arguments; those added with registerRawMethod receive the Lua
 * state and deal with the stack themselves. Some names are bound to shared stubs that do nothing
 * or give a fixed answer, so scripts can call them without effect.
 */
#include "GameLuaBindings.h"

#include "host/GameLua.h"
#include "physics/PhysicsNumbers.h"

// The host is still under construction when this runs, so its reference is only stored. Calling
// the host from here would reach members that do not exist yet.
GameLuaBindings::GameLuaBindings(lua::LuaState* state, GameLua& host)
    : lua::LuaObject(state), host_(host) {
  registerMethod("requestExit", this, &GameLuaBindings::requestExit);
  // The last string names the parameters in the order of the method's signature, as "r, g, b" does
  // for the three floats of setBGColor. Keep the two in step when a parameter is added or moved.
  registerMethod("print", this, &GameLuaBindings::print, "text");
  registerMethod("setBGColor", this, &GameLuaBindings::setBGColor, "r, g, b");
  registerMethod("captureMouse", this, &GameLuaBindings::captureMouse, "on");
  registerMethod("isInFullScreenMode", this, &GameLuaBindings::isInFullScreenMode);
  registerMethod("createBox", this, &GameLuaBindings::createBox,
                 "name, sprite, x, y, width, height, density, friction, restitution, collides, "
                 "isBird, z_order");
  // A circle has one radius in place of width and height and takes no collides argument, so later
  // positions differ from createBox: density is the sixth argument here and the seventh there.
  registerMethod("createCircle", this, &GameLuaBindings::createCircle,
                 "name, sprite, x, y, radius, density, friction, restitution, isBird, z_order");
  // The shape comes from the host's vertex list, not from an argument. Scripts therefore call
  // clearVertices, then addVertex for each corner, before this.
  registerMethod("createPolygon", this, &GameLuaBindings::createPolygon,
                 "name, sprite, x, y, width, height, density, friction, restitution, collides, "
                 "isBird, z_order");
  // A raw method gets the Lua state in place of converted arguments, and the int it returns is the
  // number of results it leaves on the stack.
  registerRawMethod<&GameLuaBindings::createJoint>(
      "createJoint", this, "name, end1, end2, type, coordType, x1, y1, x2, y2");
  registerMethod("destroyJoint", this, &GameLuaBindings::destroyJoint, "name");
  registerMethod("clearVertices", this, &GameLuaBindings::clearVertices);
  registerMethod("addVertex", this, &GameLuaBindings::addVertex, "x, y");
  registerMethod("applyImpulse", this, &GameLuaBindings::applyImpulse, "name, ix, iy, px, py");
  registerMethod("applyForce", this, &GameLuaBindings::applyForce, "name, fx, fy, px, py");
  registerMethod("setPosition", this, &GameLuaBindings::setPosition, "name, x, y");
  registerMethod("setRotation", this, &GameLuaBindings::setRotation, "name, angle");
  registerMethod("setVelocity", this, &GameLuaBindings::setVelocity, "name, vx, vy");
  registerMethod("setAngularVelocity", this, &GameLuaBindings::setAngularVelocity, "name, w");
  registerMethod("setPhysicsSimulationScale", this, &GameLuaBindings::setPhysicsSimulationScale,
                 "s");
  // Turning physics off makes GameLua::update skip the particle effects as well as the world.
  registerMethod("setPhysicsEnabled", this, &GameLuaBindings::setPhysicsEnabled, "on");
  registerMethod("isPhysicsEnabled", this, &GameLuaBindings::isPhysicsEnabled);
  registerMethod("setTopLeft", this, &GameLuaBindings::setTopLeft, "x, y");
  registerMethod("removeObject", this, &GameLuaBindings::removeObject, "name");
  registerMethod("setEditing", this, &GameLuaBindings::setEditing, "on");
  registerMethod("setWorldScale", this, &GameLuaBindings::setWorldScale, "s");
  registerMethod("setMaxWorldScale", this, &GameLuaBindings::setMaxWorldScale, "s");
  registerMethod("drawRect", this, &GameLuaBindings::drawRect,
                 "r, g, b, a, x1, y1, x2, y2, keepState");
  registerMethod("drawTexturedRect", this, &GameLuaBindings::drawTexturedRect,
                 "sprite, x1, y1, x2, y2, keepState");
  // Raw because the number of arguments decides which parts of the render state change, and a
  // fixed signature could not tell an omitted value from a zero.
  registerRawMethod<&GameLuaBindings::setRenderState>(
      "setRenderState", this, "x, y, scaleX, scaleY, angle, pivotX, pivotY");
  registerMethod("loadLevel", this, &GameLuaBindings::loadLevel, "name");
  registerMethod("saveLevel", this, &GameLuaBindings::saveLevel, "name");
  registerMethod("saveLuaFile", this, &GameLuaBindings::saveLuaFile, "file, tableName, appData");
  registerMethod("createDirectory", this, &GameLuaBindings::createDirectory, "name");
  registerMethod("checkDirectory", this, &GameLuaBindings::checkDirectory, "name");
  registerMethod("drawGameNative", this, &GameLuaBindings::drawGameNative);
  registerMethod("drawBackgroundNative", this, &GameLuaBindings::drawBackgroundNative);
  registerMethod("drawParticlesNative", this, &GameLuaBindings::drawParticlesNative);
  registerMethod("setSprite", this, &GameLuaBindings::setSprite, "name, sprite");
  registerMethod("setMaterial", this, &GameLuaBindings::setMaterial, "name, material");
  registerMethod("setTexture", this, &GameLuaBindings::setTexture, "name, sheet");
  registerMethod("setTheme", this, &GameLuaBindings::setTheme, "name");
  registerMethod("setSleeping", this, &GameLuaBindings::setSleeping, "name, sleeping");
  registerMethod("drawLine2D", this, &GameLuaBindings::drawLine2D,
                 "x1, y1, x2, y2, width, r, g, b, a");
  registerMethod("drawForegroundNative", this, &GameLuaBindings::drawForegroundNative);
  registerMethod("setObjectParameter", this, &GameLuaBindings::setObjectParameter,
                 "name, parameter, value");
  registerMethod("clipText", this, &GameLuaBindings::clipText, "set, id, maxWidth");
  // To be called at the start of a shot, before the two functions below: it switches banks, and
  // points added earlier would stay with the previous shot.
  registerMethod("startNewTrajectory", this, &GameLuaBindings::startNewTrajectory);
  registerMethod("addToTrajectory", this, &GameLuaBindings::addToTrajectory, "n, x, y");
  registerMethod("addPuffToTrajectory", this, &GameLuaBindings::addPuffToTrajectory, "n, x, y");
  registerMethod("setLevelLimits", this, &GameLuaBindings::setLevelLimits, "left, a, right, b");
  // The name stays callable but has no effect. Without an entry, a script calling it would fail on
  // a nil value.
  registerMethod("goToTaskSwitcherLua", this, &GameLuaBindings::nothing);
  registerMethod("setGameOn", this, &GameLuaBindings::setGameOn, "on");
  registerMethod("checkForLuaFile", this, &GameLuaBindings::checkForLuaFile, "name");
  registerMethod("activateQuilletUI", this, &GameLuaBindings::nothing);
  registerMethod("activateQuilletUIAtProfile", this, &GameLuaBindings::nothing);
  registerMethod("deactivateQuilletUI", this, &GameLuaBindings::nothing);
  // Registered raw so that no argument is converted or checked; scripts may pass any number of
  // values of any type.
  registerRawMethod<&GameLuaBindings::ignoreArguments>("postHighscore", this);
  registerMethod("unlockAchievement", this, &GameLuaBindings::unlockAchievement, "a, b");
  registerMethod("showQuilletSplash", this, &GameLuaBindings::nothing);
  // With this fixed answer, scripts that wait for the splash or the overlay to close continue at
  // once.
  registerMethod("isQuilletSplashShowing", this, &GameLuaBindings::answerFalse);
  registerMethod("isQuilletUIShowing", this, &GameLuaBindings::answerFalse);
  registerMethod("userEnabledQuillet", this, &GameLuaBindings::answerFalse);
  registerRawMethod<&GameLuaBindings::ignoreArguments>("avoidQuilletBackgroundActivity", this);
  registerMethod("initGameCenter", this, &GameLuaBindings::nothing);
  registerMethod("getLeaderboardScoresForPlayers", this, &GameLuaBindings::nothing);
  registerRawMethod<&GameLuaBindings::ignoreArguments>("getLeaderboardScoresForRange", this);
  registerMethod("showLeaderboards", this, &GameLuaBindings::nothing);
  registerMethod("showAchievements", this, &GameLuaBindings::nothing);
  registerMethod("drawSome", this, &GameLuaBindings::nothing);
  registerRawMethod<&GameLuaBindings::ignoreArguments>("logFlurryEvent", this);
  registerRawMethod<&GameLuaBindings::ignoreArguments>("logFlurryEventWithParam", this);
  registerRawMethod<&GameLuaBindings::ignoreArguments>("logFlurryEventWithParams", this);
  registerMethod("getAngle", this, &GameLuaBindings::getAngle, "name");
  // True matches GameLua::update, which publishes a held left button as a touchcount of 1.
  registerMethod("doesMouseClickSetsTouchCount", this, &GameLuaBindings::answerTrue);
  registerRawMethod<&GameLuaBindings::getWorldPoint>("getWorldPoint", this, "name, x, y");
  registerMethod("printGlobals", this, &GameLuaBindings::printGlobals);
  registerMethod("playVideo", this, &GameLuaBindings::playVideo, "name");
  registerMethod("setMaxTranslation", this, &GameLuaBindings::setMaxTranslation, "v");
}

// These forwards add no checks of their own. Limits are applied in the host: setBGColor(300, 0,
// 0), for instance, is clamped to 255 there.
void GameLuaBindings::requestExit() { host_.requestExit(); }
void GameLuaBindings::print(const lang::String& text) { host_.print(text); }
void GameLuaBindings::setBGColor(float r, float g, float b) { host_.setBackgroundColor(r, g, b); }
void GameLuaBindings::captureMouse(bool on) { host_.captureMouse(on); }
bool GameLuaBindings::isInFullScreenMode() { return host_.isInFullScreenMode(); }
void GameLuaBindings::setPhysicsSimulationScale(float scale) { host_.setSimulationScale(scale); }
void GameLuaBindings::setPhysicsEnabled(bool on) { host_.setPhysicsEnabled(on); }
bool GameLuaBindings::isPhysicsEnabled() { return host_.physicsEnabled(); }
void GameLuaBindings::setTopLeft(float x, float y) { host_.setTopLeft(x, y); }
void GameLuaBindings::setEditing(bool on) { host_.setEditing(on); }
void GameLuaBindings::setWorldScale(float scale) { host_.setWorldScale(scale); }
void GameLuaBindings::setMaxWorldScale(float scale) { host_.setMaxWorldScale(scale); }

// Only the arguments of the complete groups are read: (x, y), (scaleX,
// scaleY), the angle, (pivotX, pivotY); those after the last group are not.
int GameLuaBindings::setRenderState(lua::LuaState* state) {
  int count = lua_gettop(state->lua());
  // Rounds the count down to the end of a complete group: 1 argument uses 0, 3 use 2 and 6 use 5.
  // An incomplete group is ignored, not treated as an error.
  int used = count >= 7 ? 7 : count >= 5 ? 5 : count >= 4 ? 4 : count >= 2 ? 2 : 0;
  float values[7] = {0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < used; ++i)
    values[i] = state->toNumber(i + 1);
  // The full count is passed, not used. This works because the host tests the same limits of 2, 4,
  // 5 and 7: with 6 arguments it leaves the pivot alone, and the zero in values[5] is never
  // applied. A changed limit must be changed in both places.
  host_.setRenderState(count, values);
  return 0;
}

// Scripts pass four values, but only the first and third count: (0, 5, 900, 7) sets the limits 0
// and 900.
void GameLuaBindings::setLevelLimits(float left, float, float right, float) {
  host_.setLevelLimits(left, right);
}

void GameLuaBindings::setGameOn(bool on) { host_.setGameOn(on); }
bool GameLuaBindings::checkForLuaFile(const lang::String& name) { return host_.checkForLuaFile(name); }

void GameLuaBindings::unlockAchievement(const lang::String& a, const lang::String& b) {
  host_.unlockAchievement(a, b);
}

void GameLuaBindings::printGlobals() { host_.printGlobals(); }
void GameLuaBindings::playVideo(const lang::String& name) { host_.playVideo(name); }
void GameLuaBindings::setMaxTranslation(float value) {
  // The check comes before the value is stored because the limit is static in PhysicsWorld and
  // outlasts this host.
  checkPhysicsNumber("setMaxTranslation", lang::String(), "translation limit", value,
                     PHYSICS_AMOUNT);
  host_.setMaxTranslation(value);
}

// Several script names share this stub, so giving it any behaviour would change all of them. A
// function that gains real work needs its own method.
void GameLuaBindings::nothing() {}
// Returning 0 means no results, so a script that uses the value of such a call gets nil.
int GameLuaBindings::ignoreArguments(lua::LuaState*) { return 0; }
bool GameLuaBindings::answerFalse() { return false; }
bool GameLuaBindings::answerTrue() { return true; }
