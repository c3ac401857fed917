#ifndef GR_TEXTURE_H
#define GR_TEXTURE_H

#include "gr/BaseTexture.h"
#include "gr/SurfaceFormat.h"
#include "lang/String.h"

#include <cstdint>

namespace gr {

// A 2-D texture with its mip levels; may serve as a render target. The
// operations other than the size have neutral defaults, so that a stand-in
// needs only a size.
class Texture : public BaseTexture {
public:
  // A pixel rectangle: x1 and y1 exclusive.
  struct Rect {
    int32_t x0, y0, x1, y1;
  };

  // Pixels of level 0.
  virtual int getWidth() const = 0;
  virtual int getHeight() const = 0;
  virtual SurfaceFormat getFormat() const { return SurfaceFormat(); }
  // Writes a width x height rectangle of pixels in format at (x, y) of the
  // mip level; rows are pitch bytes apart. format must be the texture's own
  // (no conversion happens); the palette is kept only by CPU copies.
  virtual void uploadRect(int x, int y, const void* pixels, int pitch, int mipLevel, int width,
                          int height, const SurfaceFormat& format, const void* palette,
                          const SurfaceFormat& paletteFormat) {
    (void)x, (void)y, (void)pixels, (void)pitch, (void)mipLevel, (void)width, (void)height;
    (void)format, (void)palette, (void)paletteFormat;
  }
  virtual void reserved8() {}
  // (0, 0, width, height).
  virtual Rect getRect() const { return Rect{0, 0, getWidth(), getHeight()}; }
  virtual void reserved10(int, int) {}
  virtual const char* getName() const { return ""; }
  virtual void setName(const lang::String&) {}
};

} // namespace gr

#endif
