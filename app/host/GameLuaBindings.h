#ifndef APP_HOST_GAMELUABINDINGS_H
#define APP_HOST_GAMELUABINDINGS_H

#include "lua/LuaObject.h"

class GameLua;
struct ObjectDef;
struct RenderObjectData;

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
  // Objects and joints (GameLuaBindings_physics.cpp).
  void createBox(const lang::String& name, const lang::String& sprite, float x, float y,
                 float width, float height, float density, float friction, float restitution,
                 bool collides, bool isBird, float zOrder);
  void createCircle(const lang::String& name, const lang::String& sprite, float x, float y,
                    float radius, float density, float friction, float restitution, bool isBird,
                    float zOrder);
  void createPolygon(const lang::String& name, const lang::String& sprite, float x, float y,
                     float width, float height, float density, float friction,
                     float restitution, bool collides, bool isBird, float zOrder);
  int createJoint(lua::LuaState* state);
  void destroyJoint(const lang::String& name);
  void clearVertices();
  void addVertex(float x, float y);
  void applyImpulse(const lang::String& name, float ix, float iy, float px, float py);
  void applyForce(const lang::String& name, float fx, float fy, float px, float py);
  void setPosition(const lang::String& name, float x, float y);
  void setRotation(const lang::String& name, float angle);
  void setVelocity(const lang::String& name, float vx, float vy);
  void setAngularVelocity(const lang::String& name, float w);
  void removeObject(const lang::String& name);
  void setSprite(const lang::String& name, const lang::String& sprite);
  void setMaterial(const lang::String& name, const lang::String& material);
  void setTexture(const lang::String& name, const lang::String& sheet);
  void setSleeping(const lang::String& name, bool sleeping);
  void setObjectParameter(const lang::String& name, float parameter, float value);
  float getAngle(const lang::String& name);
  int getWorldPoint(lua::LuaState* state);
  // objects.world, checked before anything is made.
  lua::LuaTable worldTable();
  // objects.world[name] := a new table with the object's keys in their order
  // (size: width and height, or radius alone when height is negative).
  void publishObject(lua::LuaTable& world, RenderObjectData& object, const ObjectDef& def,
                     const char* type, float width, float height);

  // Levels and saved Lua files (GameLuaBindings_levels.cpp).
  void loadLevel(const lang::String& name);
  void saveLevel(const lang::String& name);
  void saveLuaFile(const lang::String& file, const lang::String& tableName, bool appData);
  void createDirectory(const lang::String& name);
  bool checkDirectory(const lang::String& name);

  // Drawing, themes, texts and trajectories (GameLuaBindings_drawing.cpp).
  void drawRect(float r, float g, float b, float a, float x1, float y1, float x2, float y2,
                bool keepState);
  void drawTexturedRect(const lang::String& sprite, float x1, float y1, float x2, float y2,
                        bool keepState);
  void drawGameNative();
  void drawBackgroundNative();
  void drawParticlesNative();
  void setTheme(const lang::String& name);
  void drawLine2D(float x1, float y1, float x2, float y2, float width, float r, float g, float b,
                  float a);
  void drawForegroundNative();
  void clipText(const lang::String& set, const lang::String& id, float maxWidth);
  void startNewTrajectory();
  void addToTrajectory(float n, float x, float y);
  void addPuffToTrajectory(float n, float x, float y);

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
