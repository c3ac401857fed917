/*
 * Converts float arguments into the whole pixels and packed colour words that the context takes,
 * then forwards the call. The rectangle functions reset the render state, unless drawRect is told
 * to keep it, and so work in screen pixels. Sprites and lines are drawn under the transform that
 * the caller has set up.
 */
#include "drawing/SceneDrawing.h"

#include "drawing/Camera.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "gr/Context.h"
#include "gr/Image.h"
#include "gr/RenderState.h"
#include "gr/Texture.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lua/LuaArguments.h"
#include "math/float4.h"

namespace {

// Goes through a signed integer because converting a negative float directly to an unsigned type
// is undefined in C++; -1 becomes 0xFFFFFFFF.
uint32_t component(float value) { return static_cast<uint32_t>(lua::truncateToInt(value)); }

} // namespace

uint32_t colourFromBytes(float r, float g, float b, float a) {
  // Nothing is masked, so an oversized component spills into its neighbour: a blue of 256 sets the
  // lowest bit of green.
  return component(a) << 24 | component(r) << 16 | component(g) << 8 | component(b);
}

uint32_t colourFromUnits(float r, float g, float b, float a) {
  // The products are truncated, not rounded: 0.5 gives 127.5 and then 127.
  return colourFromBytes(r * 255.f, g * 255.f, b * 255.f, a * 255.f);
}

void resetRenderState(gr::Context& context) { context.getRenderState() = gr::RenderState(); }

void drawSpriteAt(gr::Context& context, const game::Sprite* sprite, float x, float y) {
  // Accepting null lets callers pass the result of a sprite lookup unchecked.
  if (sprite)
    sprite->draw(&context, sprite->sheet(), x, y, sprite->width(), sprite->height(),
                 game::VPIVOT, game::HPIVOT);
}

void drawRect(gr::Context& context, float r, float g, float b, float a, float x1, float y1,
              float x2, float y2, bool keepState) {
  if (!keepState)
    resetRenderState(context);
  // The size comes from the float difference, not from the truncated corners: x1 0.6 and x2 10.5
  // give a width of 9, not 10.
  context.fillRect(colourFromUnits(r, g, b, a), lua::truncateToInt(x1), lua::truncateToInt(y1),
                   lua::truncateToInt(x2 - x1), lua::truncateToInt(y2 - y1));
}

void drawTexturedRect(gr::Context& context, game::Resources& resources, const lang::String& name,
                      float x1, float y1, float x2, float y2, const Camera& camera) {
  const game::Sprite* sprite = resources.getSprite(name);
  // Checked before the reset, so an unknown name leaves the render state as it was.
  if (!sprite)
    lang::throwFormatted("drawTexturedRect: no sprite named \"{0}\"", name);
  resetRenderState(context);
  gr::Image* image = sprite->sheet() ? sprite->sheet()->image() : nullptr;
  const gr::Texture* texture = image ? image->getTexture() : nullptr;
  if (!texture)
    return;
  // Only the camera's corner enters the mapping, so the pattern scrolls but does not zoom with
  // worldScale.
  const math::float4 mapping(float(texture->getWidth()), float(texture->getHeight()),
                             camera.topLeftX - float(sprite->x()),
                             camera.topLeftY - float(sprite->y()));
  context.drawImage(image, mapping, lua::truncateToInt(x1), lua::truncateToInt(y1),
                    lua::truncateToInt(x2 - x1), lua::truncateToInt(y2 - y1));
}

void drawLine(gr::Context& context, float x1, float y1, float x2, float y2, float width, float r,
              float g, float b, float a) {
  context.drawLine(colourFromBytes(r, g, b, a), lua::truncateToInt(x1), lua::truncateToInt(y1),
                   lua::truncateToInt(x2), lua::truncateToInt(y2), lua::truncateToInt(width));
}
