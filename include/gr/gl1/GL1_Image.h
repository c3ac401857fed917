#ifndef GR_GL1_GL1_IMAGE_H
#define GR_GL1_GL1_IMAGE_H

#include "gr/Image.h"
#include "gr/gl1/GL1_Texture.h"
#include "lang/Ptr.h"

namespace gr {

class GL1_Context;

// An image of any size in a texture whose sides are rounded up to powers of
// two, drawn through its context's 2-D batch. It reaches its context through
// its texture, so an image that outlives the context draws nothing.
class GL1_Image : public Image {
public:
  // Creates the texture through the context's createTexture.
  GL1_Image(GL1_Context* context, int width, int height, int extraMipLevels,
            const SurfaceFormat& format, int extra);
  // Draws the pending 2-D batch first when it uses this image.
  ~GL1_Image() override;

  // The context argument is not used: an image draws through its own context.
  void draw(Context* context, float x, float y, float width, float height,
            const float* textureCoordinates) override;
  void drawRegion(Context* context, float x, float y, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, float width, float height) override;
  void uploadRect(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
                  const SurfaceFormat& format, const void* palette,
                  const SurfaceFormat& paletteFormat) override;
  int getWidth() const override { return width_; }
  int getHeight() const override { return height_; }
  SurfaceFormat getFormat() const override { return texture_->getFormat(); }
  Texture* getTexture() const override { return texture_; }
  // The context's "sprite-alpha" shader for formats with alpha (DXT1, DXT3,
  // DXT5 and the PVRTC formats with alpha included), else its "sprite".
  Shader* getShader() override;
  // The texture's format has alpha, by the rule of getShader.
  bool hasAlpha() const { return alpha_; }

  // The next power of two at or above n: 1 stays 1, 0 and below give 0, and
  // sides above 2^30 stay as they are (too large for any texture).
  static int roundUpToPowerOfTwo(int n);

private:
  GL1_Context* context() const { return texture_->context(); }

  lang::Ptr<GL1_Texture> texture_;
  int width_;
  int height_;
  bool alpha_; // the texture's format has alpha, by the rule of getShader
};

} // namespace gr

#endif
