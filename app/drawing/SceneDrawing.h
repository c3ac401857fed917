#ifndef APP_DRAWING_SCENEDRAWING_H
#define APP_DRAWING_SCENEDRAWING_H

#include "lang/String.h"

#include <cstdint>

namespace game {
class Resources;
class Sprite;
} // namespace game
namespace gr {
class Context;
}
struct Camera;

// Colour words 0xAARRGGBB from script numbers. Each component is truncated
// toward zero (saturating, NaN as 0) and packed in 32-bit unsigned
// arithmetic: components in 0..255 give their bytes, others the bits that
// a << 24 | r << 16 | g << 8 | b has in two's complement.
uint32_t colourFromBytes(float r, float g, float b, float a);
// Components in 0..1, each multiplied by 255 first.
uint32_t colourFromUnits(float r, float g, float b, float a);

// The context's render state as a new one: no transform, no clipping.
void resetRenderState(gr::Context& context);

// The sprite (when there is one) in its own size with its pivot at (x, y)
// under the context's render state.
void drawSpriteAt(gr::Context& context, const game::Sprite* sprite, float x, float y);

// A filled rectangle between the corners (x1, y1) and (x2, y2), colour
// components in 0..1; unless keepState the render state is reset first.
void drawRect(gr::Context& context, float r, float g, float b, float a, float x1, float y1,
              float x2, float y2, bool keepState);

// The rectangle between the corners (x1, y1) and (x2, y2) in screen pixels
// filled with the image of the sprite's sheet, repeated and scrolling with
// the camera: the sheet's texel (sprite.x, sprite.y) lies at drawing
// position (0, 0). The render state is reset first. The sprite comes from
// the global sprite name space; an unknown one throws lang::Exception
// "drawTexturedRect: no sprite named \"{name}\"".
void drawTexturedRect(gr::Context& context, game::Resources& resources, const lang::String& name,
                      float x1, float y1, float x2, float y2, const Camera& camera);

// A line from (x1, y1) to (x2, y2) under the render state, colour
// components in 0..255.
void drawLine(gr::Context& context, float x1, float y1, float x2, float y2, float width, float r,
              float g, float b, float a);

#endif
