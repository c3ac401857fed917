/*
 * Draws a level's layers by repeating or lining up sprites at scales of their own. Layers lie in
 * parallel arrays that are extended and cleared together, so one index fits all arrays of a group.
 * Sprites are looked up by name at each draw, and both draw methods leave the render state as
 * their last layer set it. Tiled layers put the whole part of their scroll offset into the sprite
 * position and the fraction into the translation.
 */
#include "drawing/Theme.h"

#include "drawing/Camera.h"
#include "drawing/SceneDrawing.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "gr/Context.h"
#include "gr/RenderState.h"
#include "lua/LuaArguments.h"

#include <cmath>

Theme::Theme() : background_{0.f, 0.f, 0.f}, ground_{0.f, 0.f, 0.f}, cranesStep_(0.f) {}

// Colours and cranesStep_ survive; they change only through their setters.
void Theme::clear() {
  bgSheets_.clear();
  bgSprites_.clear();
  bgParallax_.clear();
  bgScales_.clear();
  bgTiled_.clear();
  fgSheets_.clear();
  fgSprites_.clear();
}

void Theme::setColours(const Colour& background, const Colour& ground) {
  background_ = background;
  ground_ = ground;
}

// A startX of 8 gives 0.5, the same step as the later untiled layers have.
void Theme::setCranesStart(float startX) { cranesStep_ = startX * 0.0625f; }

void Theme::addBackgroundLayer(const lang::String& sheet, const lang::String& sprite,
                               float parallax, float scale, bool tiled) {
  bgSheets_.add(sheet);
  bgSprites_.add(sprite);
  bgParallax_.add(parallax);
  bgScales_.add(scale);
  bgTiled_.add(tiled);
}

void Theme::addForegroundLayer(const lang::String& sheet, const lang::String& sprite) {
  fgSheets_.add(sheet);
  fgSprites_.add(sprite);
}

void Theme::drawBackground(gr::Context& context, const game::Resources& resources,
                           const Camera& camera) const {
  gr::RenderState& rs = context.getRenderState();
  rs.translationX = -camera.topLeftX;
  rs.translationY = -camera.topLeftY;
  rs.angle = 0.f;
  rs.m00 = rs.m11 = 1.f;
  rs.m01 = rs.m10 = 0.f;
  const float screenWidth = float(context.getWidth());
  float sum = 0.f;
  bool first = true;
  for (int j = 0; j < bgSheets_.size(); ++j) {
    const game::Sprite* sprite = resources.findSprite(bgSheets_[j], bgSprites_[j]);
    const int w = sprite ? sprite->width() : 0;
    // A width of 0 would make the span 0 and keep the tiling from advancing. A layer skipped here
    // does not use up the first step either.
    if (w <= 0)
      continue;
    const float s = bgScales_[j];
    const float inv = 1.f / s;
    rs.scaleX = rs.scaleY = camera.worldScale * s;
    const float offset = bgParallax_[j] * camera.topLeftX;
    // Dividing by the layer's scale cancels it again, so y 0 of each layer lands on the same
    // screen row, -topLeftY * worldScale.
    const float ty = -camera.topLeftY * inv;
    if (bgTiled_[j]) {
      // The screen's right edge in layer units. A tile's left edge lies pivotX before its
      // position, hence the addition.
      const float limit = screenWidth * inv / camera.worldScale + float(sprite->pivotX());
      const float span = float(w) * s;
      // Start of the first tile, left of the screen. With w 100, s 2 and offset 250 the span is
      // 200, the remainder 50 and x0 -(50 + 200) / 2 = -125. fmod keeps the sign of a negative
      // offset; the added span keeps x0 below 0 then too.
      const float x0 = -(std::fmod(offset, span) + span) * inv;
      rs.translationX = x0 - std::trunc(x0);
      rs.translationY = ty;
      float x = std::trunc(x0);
      for (int n = 0; x < limit && n < MAX_TILES; ++n, x += float(w))
        drawSpriteAt(context, sprite, x, 0.f);
    } else {
      // Untiled layers stand at running sums of their steps. With cranesStep_ 0.25, widths of 400
      // and 200 put the first at 100 and the second at 100 + 100 = 200, before parallax.
      const float step = float(w) * (first ? cranesStep_ : 0.5f);
      first = false;
      sum += step;
      rs.translationX = sum - std::trunc(sum);
      rs.translationY = ty;
      drawSpriteAt(context, sprite, sum - inv * offset, 0.f);
    }
  }
}

void Theme::drawForeground(gr::Context& context, const game::Resources& resources,
                           const Camera& camera) const {
  const float screenWidth = float(context.getWidth());
  const float screenHeight = float(context.getHeight());
  int groundHeight = 0;
  // The part of the first layer's sprite below its pivot; with no layers it is 0 and the ground
  // starts at drawing y 0.
  if (fgSheets_.size() > 0)
    groundHeight = resources.getSpriteHeight(fgSheets_[0], fgSprites_[0]) -
                   resources.getSpritePivotY(fgSheets_[0], fgSprites_[0]);
  // Screen row of that sprite's lower edge at the layers' scale of 1.5: a groundHeight of 40,
  // topLeftY -300 and worldScale 1 give 360.
  const float groundY = -((camera.topLeftY - 1.5f * float(groundHeight)) * camera.worldScale);
  // Must come before the layers, which are drawn over it and rely on its reset of the render
  // state: below, only scale and translation are set.
  drawRect(context, ground_.r / 255.f, ground_.g / 255.f, ground_.b / 255.f, 1.f, 0.f,
           float(lua::truncateToInt(groundY)), screenWidth, screenHeight + 1.f, false);

  gr::RenderState& rs = context.getRenderState();
  rs.scaleX = rs.scaleY = 1.5f * camera.worldScale;
  const float ty = -camera.topLeftY / 1.5f;
  for (int j = 0; j < fgSheets_.size(); ++j) {
    const game::Sprite* sprite = resources.findSprite(fgSheets_[j], fgSprites_[j]);
    const int w = sprite ? sprite->width() : 0;
    if (w <= 0)
      continue;
    const float limit = screenWidth / (1.5f * camera.worldScale) + float(sprite->pivotX());
    const float span = 1.5f * float(w);
    // The background's tiling with scale 1.5 and parallax 1. With w 100 and topLeftX 400 the span
    // is 150, the remainder 100 and x0 about -166.67, so tiles start at -166 and the translation
    // takes the other -0.67.
    const float x0 = (std::fmod(camera.topLeftX, span) + span) / -1.5f;
    int xi = lua::truncateToInt(x0);
    rs.translationX = x0 - float(xi);
    rs.translationY = ty;
    for (int n = 0; float(xi) < limit && n < MAX_TILES; ++n, xi += w)
      drawSpriteAt(context, sprite, float(xi), 0.f);
  }
}
