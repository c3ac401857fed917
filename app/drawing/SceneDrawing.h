#ifndef APP_DRAWING_SCENEDRAWING_H
#define APP_DRAWING_SCENEDRAWING_H

#include <cstdint>

namespace gr {
class Context;
}

// Colour words 0xAARRGGBB from script numbers. Each component is truncated
// toward zero (saturating, NaN as 0) and packed in 32-bit unsigned
// arithmetic: components in 0..255 give their bytes, others the bits that
// a << 24 | r << 16 | g << 8 | b has in two's complement.
uint32_t colourFromBytes(float r, float g, float b, float a);
// Components in 0..1, each multiplied by 255 first.
uint32_t colourFromUnits(float r, float g, float b, float a);

// A filled rectangle between the corners (x1, y1) and (x2, y2), colour
// components in 0..1; unless keepState the render state is reset first.
void drawRect(gr::Context& context, float r, float g, float b, float a, float x1, float y1,
              float x2, float y2, bool keepState);

#endif
