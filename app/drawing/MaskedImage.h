#ifndef APP_DRAWING_MASKEDIMAGE_H
#define APP_DRAWING_MASKEDIMAGE_H

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "math/float4.h"

namespace game {
class Sprite;
}
namespace gr {
class Context;
class Image;
class Shader;
} // namespace gr

// Draws objects whose colour comes from an image (a material) cut out by
// the shape of their sprite: the sprite's sheet is the mask, and the image's
// texture coordinates follow the drawing position, so the material stays
// fixed in the scene while the object moves. Objects are queued with add and
// drawn at once by flush, all with the image and the sheet of the last add.
// Main thread only.
class MaskedImage : public lang::Object {
public:
  // The two-texture shader for the context's platform: "sprite-straightalpha"
  // on OpenGL ES 1.1 and OpenGL 1, "2d-sprite-alpha-masked" on OpenGL ES 2.0
  // and 2.0, none elsewhere (flush then draws nothing). Throws what the
  // context's createShader throws. The context is not held.
  explicit MaskedImage(gr::Context* context);
  ~MaskedImage() override;

  // Queues the sprite with its pivot at drawing position (x, y) under the
  // context's current render state, coloured by image (not held; it must
  // live until flush). An object entirely off the screen is not queued, nor
  // one whose image or sheet has no texture or no size.
  void add(const game::Sprite& sprite, float x, float y, gr::Image* image);
  // Draws what is queued in one primitive and empties the queue; nothing
  // when it is empty.
  void flush();

  // The queue, six vertices per object: clip-space (x, y, 0.001, 1), image
  // (u, v, 0, 0) and mask (u, v, 0, 0).
  const lang::Array<math::float4>& positions() const { return positions_; }
  const lang::Array<math::float4>& imageCoords() const { return imageCoords_; }
  const lang::Array<math::float4>& maskCoords() const { return maskCoords_; }
  gr::Image* image() const { return image_; }
  gr::Image* maskImage() const { return maskImage_; }
  gr::Shader* shader() const { return shader_; }

private:
  gr::Context* context_;
  lang::Ptr<gr::Shader> shader_;
  gr::Image* image_;
  gr::Image* maskImage_;
  lang::Array<math::float4> positions_;
  lang::Array<math::float4> imageCoords_;
  lang::Array<math::float4> maskCoords_;
};

#endif
