// The script host's scene: the camera over the game scene and the level
// theme.
#include "host/GameLua.h"

#include "drawing/GameScene.h"
#include "drawing/ThemeTable.h"
#include "host/Particles.h"
#include "physics/PhysicsWorld.h"

// Built anew on each call, so a draw uses the position and scale the scripts set last.
Camera GameLua::camera() const {
  Camera camera;
  camera.topLeftX = topLeftX_;
  camera.topLeftY = topLeftY_;
  camera.worldScale = worldScale_;
  return camera;
}

void GameLua::drawGame() {
  scene_->draw(*physics_, trajectories_, &particles_->effects(), camera());
}

void GameLua::setTheme(const lang::String& name) {
  lua::LuaTable& t = table();
  // The block table is loaded here just when it is missing, for instance before a first level;
  // loadLevel reloads it each time. The result lands in theme_, which drawBackground and
  // drawForeground use.
  if (!t.isTable("blockTable"))
    loadLuaFile("blockTable", t.getString("scriptPath") + "/blocks.lua");
  readTheme(t, name, &theme_);
}

void GameLua::drawBackground() {
  const Theme::Colour& colour = theme_.backgroundColour();
  setBackgroundColor(colour.r, colour.g, colour.b);
  theme_.drawBackground(*context_, resources(), camera());
}

void GameLua::drawForeground() { theme_.drawForeground(*context_, resources(), camera()); }
