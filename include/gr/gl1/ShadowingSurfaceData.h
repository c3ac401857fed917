#ifndef GR_GL1_SHADOWINGSURFACEDATA_H
#define GR_GL1_SHADOWINGSURFACEDATA_H

#include "gr/SurfaceFormat.h"
#include "lang/Array.h"
#include "lang/Object.h"

namespace gr {

// A CPU copy of one texture upload, replayed when the OpenGL objects are
// made again after a context loss. The rows are stored tightly packed.
class ShadowingSurfaceData : public lang::Object {
public:
  // Copies size bytes from pixels.
  ShadowingSurfaceData(int x, int y, const void* pixels, size_t size, int pitch, int mipLevel,
                       int width, int height, const SurfaceFormat& format,
                       const SurfaceFormat& paletteFormat);

  int x;
  int y;
  lang::Array<unsigned char> pixels;
  int pitch;
  int mipLevel;
  int width;
  int height;
  SurfaceFormat format;
  SurfaceFormat paletteFormat;
};

} // namespace gr

#endif
