#ifndef GR_IMAGE_H
#define GR_IMAGE_H

#include "gr/ContextObject.h"
#include "gr/SurfaceFormat.h"

namespace gr {

class Context;
class Shader;
class Texture;

// A 2-D image of any size, kept in a texture that may be larger, drawn as a
// quad through the context's 2-D batch. Positions and sizes are logical
// pixels of the context's current render state.
class Image : public ContextObject {
public:
  Image() : ContextObject(OBJECT_IMAGE) {}

  // A width x height quad at (x, y) with the caller's texture coordinates:
  // eight floats, (u, v) of the corners top-left, top-right, bottom-left,
  // bottom-right. The image always draws through the context that made it.
  virtual void draw(Context* context, float x, float y, float width, float height,
                    const float* textureCoordinates) = 0;
  // The source pixel rectangle drawn into a width x height quad at (x, y).
  virtual void drawRegion(Context* context, float x, float y, int sourceX, int sourceY,
                          int sourceWidth, int sourceHeight, float width, float height) = 0;
  // As Texture::uploadRect on the image's texture.
  virtual void uploadRect(int x, int y, const void* pixels, int pitch, int mipLevel, int width,
                          int height, const SurfaceFormat& format, const void* palette,
                          const SurfaceFormat& paletteFormat) = 0;
  virtual void reserved7() {}
  // The size asked for, not the texture's.
  virtual int getWidth() const = 0;
  virtual int getHeight() const = 0;
  virtual SurfaceFormat getFormat() const = 0;
  virtual void reserved11(int, int) {}
  virtual Texture* getTexture() const = 0;
  // The shader that draws the image: blending when its format has alpha.
  virtual Shader* getShader() = 0;
};

} // namespace gr

#endif
