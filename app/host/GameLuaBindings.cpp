#include "GameLuaBindings.h"

#include "host/GameLua.h"
#include "physics/PhysicsNumbers.h"

GameLuaBindings::GameLuaBindings(lua::LuaState* state, GameLua& host)
    : lua::LuaObject(state), host_(host) {
  registerMethod("requestExit", this, &GameLuaBindings::requestExit);
  registerMethod("print", this, &GameLuaBindings::print);
  registerMethod("setBGColor", this, &GameLuaBindings::setBGColor);
  registerMethod("captureMouse", this, &GameLuaBindings::captureMouse);
  registerMethod("isInFullScreenMode", this, &GameLuaBindings::isInFullScreenMode);
  registerMethod("createBox", this, &GameLuaBindings::createBox);
  registerMethod("createCircle", this, &GameLuaBindings::createCircle);
  registerMethod("createPolygon", this, &GameLuaBindings::createPolygon);
  registerRawMethod<&GameLuaBindings::createJoint>("createJoint", this);
  registerMethod("destroyJoint", this, &GameLuaBindings::destroyJoint);
  registerMethod("clearVertices", this, &GameLuaBindings::clearVertices);
  registerMethod("addVertex", this, &GameLuaBindings::addVertex);
  registerMethod("applyImpulse", this, &GameLuaBindings::applyImpulse);
  registerMethod("applyForce", this, &GameLuaBindings::applyForce);
  registerMethod("setPosition", this, &GameLuaBindings::setPosition);
  registerMethod("setRotation", this, &GameLuaBindings::setRotation);
  registerMethod("setVelocity", this, &GameLuaBindings::setVelocity);
  registerMethod("setAngularVelocity", this, &GameLuaBindings::setAngularVelocity);
  registerMethod("setPhysicsSimulationScale", this, &GameLuaBindings::setPhysicsSimulationScale);
  registerMethod("setPhysicsEnabled", this, &GameLuaBindings::setPhysicsEnabled);
  registerMethod("isPhysicsEnabled", this, &GameLuaBindings::isPhysicsEnabled);
  registerMethod("setTopLeft", this, &GameLuaBindings::setTopLeft);
  registerMethod("removeObject", this, &GameLuaBindings::removeObject);
  registerMethod("setEditing", this, &GameLuaBindings::setEditing);
  registerMethod("setWorldScale", this, &GameLuaBindings::setWorldScale);
  registerMethod("setMaxWorldScale", this, &GameLuaBindings::setMaxWorldScale);
  registerMethod("drawRect", this, &GameLuaBindings::drawRect);
  registerMethod("drawTexturedRect", this, &GameLuaBindings::drawTexturedRect);
  registerRawMethod<&GameLuaBindings::setRenderState>("setRenderState", this);
  registerMethod("loadLevel", this, &GameLuaBindings::loadLevel);
  registerMethod("saveLevel", this, &GameLuaBindings::saveLevel);
  registerMethod("saveLuaFile", this, &GameLuaBindings::saveLuaFile);
  registerMethod("createDirectory", this, &GameLuaBindings::createDirectory);
  registerMethod("checkDirectory", this, &GameLuaBindings::checkDirectory);
  registerMethod("drawGameNative", this, &GameLuaBindings::drawGameNative);
  registerMethod("drawBackgroundNative", this, &GameLuaBindings::drawBackgroundNative);
  registerMethod("drawParticlesNative", this, &GameLuaBindings::drawParticlesNative);
  registerMethod("setSprite", this, &GameLuaBindings::setSprite);
  registerMethod("setMaterial", this, &GameLuaBindings::setMaterial);
  registerMethod("setTexture", this, &GameLuaBindings::setTexture);
  registerMethod("setTheme", this, &GameLuaBindings::setTheme);
  registerMethod("setSleeping", this, &GameLuaBindings::setSleeping);
  registerMethod("drawLine2D", this, &GameLuaBindings::drawLine2D);
  registerMethod("drawForegroundNative", this, &GameLuaBindings::drawForegroundNative);
  registerMethod("setObjectParameter", this, &GameLuaBindings::setObjectParameter);
  registerMethod("clipText", this, &GameLuaBindings::clipText);
  registerMethod("startNewTrajectory", this, &GameLuaBindings::startNewTrajectory);
  registerMethod("addToTrajectory", this, &GameLuaBindings::addToTrajectory);
  registerMethod("addPuffToTrajectory", this, &GameLuaBindings::addPuffToTrajectory);
  registerMethod("setLevelLimits", this, &GameLuaBindings::setLevelLimits);
  registerMethod("goToTaskSwitcherLua", this, &GameLuaBindings::nothing);
  registerMethod("setGameOn", this, &GameLuaBindings::setGameOn);
  registerMethod("checkForLuaFile", this, &GameLuaBindings::checkForLuaFile);
  registerMethod("activateQuilletUI", this, &GameLuaBindings::nothing);
  registerMethod("activateQuilletUIAtProfile", this, &GameLuaBindings::nothing);
  registerMethod("deactivateQuilletUI", this, &GameLuaBindings::nothing);
  registerRawMethod<&GameLuaBindings::ignoreArguments>("postHighscore", this);
  registerMethod("unlockAchievement", this, &GameLuaBindings::unlockAchievement);
  registerMethod("showQuilletSplash", this, &GameLuaBindings::nothing);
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
  registerMethod("getAngle", this, &GameLuaBindings::getAngle);
  registerMethod("doesMouseClickSetsTouchCount", this, &GameLuaBindings::answerTrue);
  registerRawMethod<&GameLuaBindings::getWorldPoint>("getWorldPoint", this);
  registerMethod("printGlobals", this, &GameLuaBindings::printGlobals);
  registerMethod("playVideo", this, &GameLuaBindings::playVideo);
  registerMethod("setMaxTranslation", this, &GameLuaBindings::setMaxTranslation);
}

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
  int used = count >= 7 ? 7 : count >= 5 ? 5 : count >= 4 ? 4 : count >= 2 ? 2 : 0;
  float values[7] = {0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < used; ++i)
    values[i] = state->toNumber(i + 1);
  host_.setRenderState(count, values);
  return 0;
}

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
  checkPhysicsNumber("setMaxTranslation", lang::String(), "translation limit", value,
                     PHYSICS_AMOUNT);
  host_.setMaxTranslation(value);
}

void GameLuaBindings::nothing() {}
int GameLuaBindings::ignoreArguments(lua::LuaState*) { return 0; }
bool GameLuaBindings::answerFalse() { return false; }
bool GameLuaBindings::answerTrue() { return true; }
