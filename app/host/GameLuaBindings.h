#ifndef APP_HOST_GAMELUABINDINGS_H
#define APP_HOST_GAMELUABINDINGS_H

#include "lua/LuaObject.h"

class GameLua;

// The script host's Lua table with the game's functions, registered in
// their fixed order. Each function reads its arguments, calls the host and
// pushes what it answers; the work is the host's (or the logic classes').
class GameLuaBindings : public lua::LuaObject {
public:
  GameLuaBindings(lua::LuaState* state, GameLua& host);

private:
  GameLua& host_;

  void requestExit();
  void print(const lang::String& text);
  void setBGColor(float r, float g, float b);
  void captureMouse(bool on);
  bool isInFullScreenMode();
  void setPhysicsSimulationScale(float scale);
  void setPhysicsEnabled(bool on);
  bool isPhysicsEnabled();
  void setTopLeft(float x, float y);
  void setEditing(bool on);
  void setWorldScale(float scale);
  void setMaxWorldScale(float scale);
  int setRenderState(lua::LuaState* state);
  void setLevelLimits(float left, float a, float right, float b);
  void setGameOn(bool on);
  bool checkForLuaFile(const lang::String& name);
  void unlockAchievement(const lang::String& a, const lang::String& b);
  void printGlobals();
  void playVideo(const lang::String& name);
  void setMaxTranslation(float value);

  // The online-service and platform functions that do nothing here: one
  // body for those without arguments, one that passes over its arguments,
  // and the constant answers.
  void nothing();
  int ignoreArguments(lua::LuaState* state);
  bool answerFalse();
  bool answerTrue();
};

#endif
