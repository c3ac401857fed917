/*
 * Creates textures, images and palettes, and keeps the textures listed in textures_ so that the
 * context can reach them later. Through that list GL objects are released and restored around a
 * suspension, or released for good with the textures detached. Creation also feeds the statistics,
 * using the substituted format rather than the requested one.
 */
#include "gr/gl1/GL1_Context.h"

#include "gr/SurfaceFormat.h"
#include "gr/gl1/GL1_Image.h"
#include "gr/gl1/GL1_Palette.h"
#include "gr/gl1/GL1_StateCache.h"
#include "gr/gl1/GL1_Texture.h"
#include "lang/Debug.h"

namespace gr {

using gl1::gl;

namespace {

// The formats that textures are made in: byte orders that OpenGL's GL_RGB
// and GL_RGBA uploads read, and palette images as full colour.
SurfaceFormat substituteFormat(const SurfaceFormat& format) {
  switch (format.type()) {
  case SurfaceFormat::R8G8B8: return SurfaceFormat::B8G8R8;
  case SurfaceFormat::A8R8G8B8:
  case SurfaceFormat::P8: return SurfaceFormat::A8B8G8R8;
  default: return format;
  }
}

} // namespace

// Saturates instead of overflowing: 2147483600 plus 100 gives 2147483647. A negative counter is
// taken as 0.
void GL1_Context::addToStatistics(int counter, std::uint64_t n) {
  int32_t& c = statistics[counter];
  std::uint64_t sum = std::uint64_t(c < 0 ? 0 : c) + n;
  c = sum > std::uint64_t(INT32_MAX) ? INT32_MAX : int32_t(sum);
}

Palette* GL1_Context::createPalette(int entries) { return new GL1_Palette(entries); }

Texture* GL1_Context::createTexture(int width, int height, int extraMipLevels,
                                    const SurfaceFormat& format, int, int flags) {
  GL1_Texture* texture =
      new GL1_Texture(this, width, height, extraMipLevels, substituteFormat(format), flags);
  addToStatistics(Statistics::TEXTURES, 1);
  addToStatistics(Statistics::TEXTURE_BYTES,
        SurfaceFormat::getMemorySize(texture->getFormat(), width, height));
  try {
    // Adding to the list can throw; the new texture has no other owner yet and is deleted here.
    textures_.add(texture);
  } catch (...) {
    delete texture;
    throw;
  }
  return texture;
}

Image* GL1_Context::createImage(int width, int height, int extraMipLevels,
                                const SurfaceFormat& format, int extra) {
  GL1_Image* image =
      new GL1_Image(this, width, height, extraMipLevels, substituteFormat(format), extra);
  addToStatistics(Statistics::IMAGES, 1);
  addToStatistics(Statistics::IMAGE_BYTES,
        SurfaceFormat::getMemorySize(image->getFormat(), width, height));
  return image;
}

// Runs from the end so that a removal does not shift entries still to be checked.
void GL1_Context::removeTexture(GL1_Texture* texture) {
  for (int i = textures_.size() - 1; i >= 0; --i)
    if (textures_[i] == texture)
      textures_.removeAt(i);
}

// The batch is emptied first, without drawing, since it may hold an image whose texture is about
// to lose its GL objects. Each texture releases those before it is detached.
void GL1_Context::releaseBatchAndTextures() {
  drawBatch_.clear();
  for (GL1_Texture* t : textures_) {
    t->releaseGLObjects();
    t->detachContext();
  }
  textures_.clear();
  renderTarget_ = nullptr;
}

// A null target, or one of another class, gives 0, which OpenGL takes as the default framebuffer.
GLuint GL1_Context::framebufferOf(Texture* target) {
  GL1_Texture* texture = dynamic_cast<GL1_Texture*>(target);
  return texture ? texture->framebufferName() : 0;
}

void GL1_Context::releaseContext() {
  debugPrint("Before release:\n");
  if (surfaceShadowing_) {
    // Binding acts on the active unit, so each unit is activated before its texture is unbound.
    for (int unit = 0; unit < GL1_StateCache::TEXTURE_UNITS; ++unit) {
      setActiveTextureCached(unit);
      if (stateCache().boundTexture[unit])
        bindTextureCached(0);
    }
    setActiveTextureCached(0);
    for (GL1_Texture* t : textures_)
      t->releaseGLObjects();
    gl.Finish();
  }
  debugPrint("After release:\n");
}

// Counterpart of releaseContext, which leaves textures_ filled so that the same textures can be
// restored here.
void GL1_Context::resumeContext() {
  debugPrint("resumeContext\n");
  if (surfaceShadowing_) {
    for (GL1_Texture* t : textures_)
      t->restore();
    gl.Finish();
  }
}

} // namespace gr
