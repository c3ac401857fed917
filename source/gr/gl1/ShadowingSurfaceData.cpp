/*
 * Owns a copy of the pixels of one texture upload together with the arguments needed to repeat it,
 * so the caller's buffer may go once the constructor returns.
 */
#include "gr/gl1/ShadowingSurfaceData.h"

#include "lang/OutOfMemoryException.h"

#include <climits>
#include <cstring>

namespace gr {

ShadowingSurfaceData::ShadowingSurfaceData(int x, int y, const void* pixels, size_t size,
                                           int pitch, int mipLevel, int width, int height,
                                           const SurfaceFormat& format,
                                           const SurfaceFormat& paletteFormat)
    : x(x), y(y), pitch(pitch), mipLevel(mipLevel), width(width), height(height), format(format),
      paletteFormat(paletteFormat) {
  // The array is sized with an int, so a larger size would not survive the cast below.
  if (size > size_t(INT_MAX))
    lang::throwOutOfMemory();
  this->pixels.resize(int(size));
  if (size)
    std::memcpy(this->pixels.data(), pixels, size);
}

} // namespace gr
