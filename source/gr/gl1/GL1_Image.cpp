/*
 * Backs an image with a texture whose sides are rounded up to powers of two, so the image may
 * cover only part of it. Draw calls become textured quads handed to the context, whose batch can
 * still refer to the image afterwards; the destructor therefore flushes such a batch. Without a
 * context, drawing does nothing and getShader returns null.
 */
#include "gr/gl1/GL1_Image.h"

#include "gr/gl1/GL1_Context.h"

namespace gr {

GL1_Image::GL1_Image(GL1_Context* context, int width, int height, int extraMipLevels,
                     const SurfaceFormat& format, int extra)
    : width_(width), height_(height) {
  texture_ = static_cast<GL1_Texture*>(context->createTexture(
      roundUpToPowerOfTwo(width), roundUpToPowerOfTwo(height), extraMipLevels, format, extra, 0));
  SurfaceFormat f = texture_->getFormat();
  // The listed compressed formats count as having alpha whatever hasAlpha says; getShader picks
  // the image shader by this flag.
  alpha_ = f.hasAlpha() || f == SurfaceFormat::DXT1 || f == SurfaceFormat::DXT3 ||
           f == SurfaceFormat::DXT5 || f == SurfaceFormat::RGBA_PVRTC_GL_2BPP ||
           f == SurfaceFormat::RGBA_PVRTC_GL_4BPP;
}

GL1_Image::~GL1_Image() {
  GL1_Context* c = context();
  if (c && c->drawBatch().refersTo(this))
    c->flushBatch();
}

int GL1_Image::roundUpToPowerOfTwo(int n) {
  if (n <= 0)
    return 0;
  // Above 2^30 the loop would have to shift p past the largest int, so n comes back unrounded.
  // Otherwise 100 gives 128, and 128 stays 128.
  if (n > (1 << 30))
    return n;
  int p = 1;
  while (p < n)
    p <<= 1;
  return p;
}

void GL1_Image::draw(Context*, float x, float y, float width, float height,
                     const float* textureCoordinates) {
  GL1_Context* c = context();
  if (!c || !textureCoordinates)
    return;
  c->drawImageQuad(this, x, y, width, height, textureCoordinates);
}

void GL1_Image::drawRegion(Context*, float x, float y, int sourceX, int sourceY, int sourceWidth,
                           int sourceHeight, float width, float height) {
  GL1_Context* c = context();
  if (!c)
    return;
  // Divides by the texture's size, not the image's: in a 128-wide texture, source pixels 0 to 50
  // give u from 0 to 50 / 128 = 0.390625.
  float tw = float(texture_->getWidth()), th = float(texture_->getHeight());
  float left = float(sourceX) / tw, top = float(sourceY) / th;
  float right = float(sourceX + sourceWidth) / tw, bottom = float(sourceY + sourceHeight) / th;
  const float uv[8] = {left, top, right, top, left, bottom, right, bottom};
  c->drawImageQuad(this, x, y, width, height, uv);
}

void GL1_Image::uploadRect(int x, int y, const void* pixels, int pitch, int mipLevel, int width,
                           int height, const SurfaceFormat& format, const void* palette,
                           const SurfaceFormat& paletteFormat) {
  texture_->uploadRect(x, y, pixels, pitch, mipLevel, width, height, format, palette,
                       paletteFormat);
}

Shader* GL1_Image::getShader() {
  GL1_Context* c = context();
  if (!c)
    return nullptr;
  return c->imageShader(alpha_);
}

} // namespace gr
