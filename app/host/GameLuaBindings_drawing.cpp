// The drawing functions, the level theme, text wrapping and the
// trajectories. Each reads its arguments and has the scene's code do the
// work under the host's camera.
#include "GameLuaBindings.h"

#include "drawing/GameScene.h"
#include "drawing/SceneDrawing.h"
#include "host/GameLua.h"
#include "host/Particles.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "texts/ClippedText.h"

namespace {

// Trajectories are numbered 1 to 3 within a bank; Trajectories refuses
// the rest.
void refuseTrajectory(const char* function, float n) {
  lang::throwFormatted("{0}: no trajectory {1}; they are numbered 1, 2 and 3", function, n);
}

} // namespace

void GameLuaBindings::drawRect(float r, float g, float b, float a, float x1, float y1, float x2,
                               float y2, bool keepState) {
  ::drawRect(*host_.context(), r, g, b, a, x1, y1, x2, y2, keepState);
}

// keepState has no effect: the render state is always reset.
void GameLuaBindings::drawTexturedRect(const lang::String& sprite, float x1, float y1, float x2,
                                       float y2, bool) {
  ::drawTexturedRect(*host_.context(), host_.resources(), sprite, x1, y1, x2, y2,
                     host_.camera());
}

void GameLuaBindings::drawGameNative() { host_.drawGame(); }
void GameLuaBindings::drawBackgroundNative() { host_.drawBackground(); }

void GameLuaBindings::drawParticlesNative() {
  host_.particles().effects().render(host_.context(), host_.camera());
}

void GameLuaBindings::setTheme(const lang::String& name) { host_.setTheme(name); }

void GameLuaBindings::drawLine2D(float x1, float y1, float x2, float y2, float width, float r,
                                 float g, float b, float a) {
  ::drawLine(*host_.context(), x1, y1, x2, y2, width, r, g, b, a);
}

void GameLuaBindings::drawForegroundNative() { host_.drawForeground(); }

void GameLuaBindings::clipText(const lang::String& set, const lang::String& id, float maxWidth) {
  ::clipText(host_.resources(), set, id, maxWidth, host_.clippedTextTable());
}

void GameLuaBindings::startNewTrajectory() { host_.trajectories().startNew(); }

void GameLuaBindings::addToTrajectory(float n, float x, float y) {
  if (!host_.trajectories().addPoint(n, x, y))
    refuseTrajectory("addToTrajectory", n);
}

void GameLuaBindings::addPuffToTrajectory(float n, float x, float y) {
  if (!host_.trajectories().addPuff(n, x, y))
    refuseTrajectory("addPuffToTrajectory", n);
}
