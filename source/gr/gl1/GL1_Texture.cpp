/*
 * Keeps one OpenGL 2-D texture, and for a render target also a framebuffer with a 16-bit depth
 * buffer, usable across the loss and return of the OpenGL objects. create() builds the objects
 * from scratch and uploadRect() fills a rectangle of one level. While the context asks for
 * shadowing, uploadRect() also stores a copy of what it sends. restore() runs create() with the
 * constructor's arguments and replays those copies. Both create() and uploadRect() work on texture
 * unit 0 through the cached state functions and leave texture 0 bound when they finish.
 */
#include "gr/gl1/GL1_Texture.h"

#include "gr/GraphicsException.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_StateCache.h"
#include "gr/gl1/GL1_TextureFormat.h"
#include "lang/Format.h"

#include <climits>
#include <cstring>
#include <vector>

namespace gr {

using gl1::gl;

namespace {

// floor(log2(n)), 0 for n <= 1.
int floorLog2(int n) {
  int m = 0;
  for (; n > 1; n >>= 1)
    ++m;
  return m;
}

} // namespace

// The GL names must start at 0, because create() first releases whatever they hold. The arguments
// are stored a second time for restore().
GL1_Texture::GL1_Texture(GL1_Context* context, int width, int height, int extraMipLevels,
                         const SurfaceFormat& format, int flags)
    : texture_(0), framebuffer_(0), depthRenderbuffer_(0), width_(width), height_(height),
      format_(format), context_(context), savedWidth_(width), savedHeight_(height),
      savedMipLevels_(extraMipLevels), savedFormat_(format), savedReserved_(0),
      savedFlags_(flags), restoring_(false) {
  create(width, height, extraMipLevels, format, flags);
}

// The context lets go of the texture first, while the framebuffer still exists; the GL names are
// deleted after that.
GL1_Texture::~GL1_Texture() {
  if (context_) {
    // The context would go on drawing into a framebuffer that is gone.
    if (context_->getRenderTarget() == this)
      context_->setRenderTarget(nullptr);
    context_->removeTexture(this);
  }
  releaseGLObjects();
}

// Can run again on a live object, since it releases the old names first. The size is checked
// before a name is generated, so a refused size throws with no GL object made and with width_,
// height_ and format_ unchanged.
void GL1_Texture::create(int width, int height, int extraMipLevels, const SurfaceFormat& format,
                         int flags) {
  releaseGLObjects();
  if (!context_)
    return;
  // The number of levels below the base in a full chain, set by the longer side: 256x64 gives 8,
  // that is levels 0 to 8.
  int m = floorLog2(width > height ? width : height);
  // A driver that does not answer sets no limit.
  GLint maxSize = INT_MAX;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (width > maxSize || height > maxSize)
    throwGraphicsException(GraphicsException(
        lang::Format("Texture is too large: {0}x{1}, maximum supported size: {2}x{3}", width,
                     height, int(maxSize), int(maxSize))));
  width_ = width;
  height_ = height;
  format_ = format;

  gl.GenTextures(1, &texture_);
  setActiveTextureCached(0);
  bindTextureCached(texture_);
  GLenum pixelFormat = 0, pixelType = 0;
  getGLTextureFormat(format, &pixelFormat, &pixelType);
  // OpenGL treats a texture with a mipmap filter as incomplete unless its chain reaches 1x1, so
  // that filter is used only when the count matches m. With GL_LINEAR only level 0 is sampled.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                   extraMipLevels == m ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Compressed levels get no storage here; uploadRect() defines them when their data arrives.
  if (!format.isCompressed()) {
    // Levels past the 1-pixel one would never be sampled.
    int last = extraMipLevels < m ? extraMipLevels : m;
    for (int i = 0; i <= last; ++i) {
      // The shorter side reaches 0 before the longer one and is then held at 1: level 7 of 256x64
      // is 2x1, not 2x0.
      int w = width >> i, h = height >> i;
      // A null pointer reserves the level without filling it. The level has to exist before
      // uploadRect() can write into it with TexSubImage2D.
      gl.TexImage2D(GL_TEXTURE_2D, i, GLint(pixelFormat), w > 1 ? w : 1, h > 1 ? h : 1, 0,
                    pixelFormat, pixelType, nullptr);
    }
  }
  if ((flags & FLAG_RENDER_TARGET) && gl.framebufferObject) {
    gl.GenFramebuffersEXT(1, &framebuffer_);
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
    gl.FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                               texture_, 0);
    gl.GenRenderbuffersEXT(1, &depthRenderbuffer_);
    gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthRenderbuffer_);
    gl.RenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT16, width, height);
    gl.FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                  GL_RENDERBUFFER_EXT, depthRenderbuffer_);
    gl.CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A fresh target is magenta.
    setDepthMaskCached(true);
    setClearColorCached(1.f, 0.f, 1.f, 1.f);
    // glClear leaves the depth buffer alone while depth writes are off, so the mask is on for this
    // call and goes off again after it.
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setDepthMaskCached(false);
    gl.BindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    // Back to the target the context draws into.
    GL1_Texture* target = dynamic_cast<GL1_Texture*>(context_->getRenderTarget());
    // Without a target, or with one of another class, this binds framebuffer 0, the window's own.
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, target ? target->framebuffer_ : 0);
  }
  bindTextureCached(0);
}

void GL1_Texture::releaseGLObjects() {
  // Without its context the names died with the OpenGL context.
  if (!context_) {
    texture_ = framebuffer_ = depthRenderbuffer_ = 0;
    return;
  }
  if (texture_) {
    bindTextureCached(0);
    deleteTextureCached(texture_);
    texture_ = 0;
  }
  // Without the extension create() never made these two names, so there is nothing to delete.
  if (gl.framebufferObject) {
    if (depthRenderbuffer_)
      gl.DeleteRenderbuffersEXT(1, &depthRenderbuffer_);
    if (framebuffer_)
      gl.DeleteFramebuffersEXT(1, &framebuffer_);
  }
  depthRenderbuffer_ = framebuffer_ = 0;
}

// The copies are replayed with restoring_ set; otherwise uploadRect() would add each one to
// shadowCopies_ again while this loop walks it.
void GL1_Texture::restore() {
  create(savedWidth_, savedHeight_, savedMipLevels_, savedFormat_, savedFlags_);
  for (const lang::Ptr<ShadowingSurfaceData>& s : shadowCopies_) {
    restoring_ = true;
    uploadRect(s->x, s->y, s->pixels.data(), s->pitch, s->mipLevel, s->width, s->height,
               s->format, nullptr, s->paletteFormat);
    restoring_ = false;
  }
}

void GL1_Texture::uploadRect(int x, int y, const void* pixels, int pitch, int mipLevel, int width,
                             int height, const SurfaceFormat& format, const void*,
                             const SurfaceFormat& paletteFormat) {
  if (!context_ || !pixels || width <= 0 || height <= 0)
    return;
  // The size is computed in 64 bits, so a rectangle beyond INT_MAX bytes is recognised and ignored
  // instead of wrapping to a small number.
  std::uint64_t size64 = SurfaceFormat::getMemorySize(format, width, height);
  if (size64 > std::uint64_t(INT_MAX))
    return;
  size_t size = size_t(size64);
  // OpenGL reads tightly packed rows: rows pitch bytes apart are gathered
  // first, so that exactly the bytes the pitch describes are read.
  std::vector<unsigned char> packed;
  const void* source = pixels;
  size_t rowBytes = size_t(format.getPitch(width));
  // A single row needs no gathering whatever its pitch. With rowBytes 9 and pitch 12, row 2 is
  // read at byte 24 and written at byte 18.
  if (!format.isCompressed() && height > 1 && std::ptrdiff_t(rowBytes) != pitch) {
    packed.resize(size);
    const unsigned char* row = static_cast<const unsigned char*>(pixels);
    for (int i = 0; i < height; ++i, row += pitch)
      std::memcpy(&packed[size_t(i) * rowBytes], row, rowBytes);
    source = packed.data();
  }
  // The copy is taken from the gathered rows and has rowBytes as its pitch, so a replay finds it
  // tightly packed.
  if (context_->getSurfaceShadowing() && !restoring_)
    shadowCopies_.add(new ShadowingSurfaceData(x, y, source, size, int(rowBytes), mipLevel, width,
                                               height, format, paletteFormat));
  setActiveTextureCached(0);
  bindTextureCached(texture_);
  GLenum pixelFormat = 0, pixelType = 0;
  getGLTextureFormat(format, &pixelFormat, &pixelType);
  if (!format.isCompressed()) {
    // The default alignment of 4 would make OpenGL look for 9-byte rows at every 12th byte.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, pixelFormat, pixelType, source);
  } else {
    gl.CompressedTexImage2D(GL_TEXTURE_2D, mipLevel, pixelFormat, width, height, 0, GLsizei(size),
                            source);
  }
  bindTextureCached(0);
}

} // namespace gr
