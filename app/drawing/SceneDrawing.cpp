#include "drawing/SceneDrawing.h"

#include "gr/Context.h"
#include "gr/RenderState.h"
#include "lua/LuaArguments.h"

namespace {

uint32_t component(float value) { return static_cast<uint32_t>(lua::truncateToInt(value)); }

} // namespace

uint32_t colourFromBytes(float r, float g, float b, float a) {
  return component(a) << 24 | component(r) << 16 | component(g) << 8 | component(b);
}

uint32_t colourFromUnits(float r, float g, float b, float a) {
  return colourFromBytes(r * 255.f, g * 255.f, b * 255.f, a * 255.f);
}

void drawRect(gr::Context& context, float r, float g, float b, float a, float x1, float y1,
              float x2, float y2, bool keepState) {
  if (!keepState)
    context.getRenderState() = gr::RenderState();
  context.fillRect(colourFromUnits(r, g, b, a), lua::truncateToInt(x1), lua::truncateToInt(y1),
                   lua::truncateToInt(x2 - x1), lua::truncateToInt(y2 - y1));
}
