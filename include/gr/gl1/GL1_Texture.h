#ifndef GR_GL1_GL1_TEXTURE_H
#define GR_GL1_GL1_TEXTURE_H

#include "gr/Texture.h"
#include "gr/gl1/GL.h"
#include "gr/gl1/ShadowingSurfaceData.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace gr {

class GL1_Context;

// One OpenGL 2-D texture with its mip levels; with flags bit 3 (value 8) also
// a render target with a framebuffer and a 16-bit depth buffer, when the
// driver has framebuffer objects. Made by the context, which lists it until
// its destructor; a texture outliving its context forgets it and calls
// OpenGL no more.
class GL1_Texture : public Texture {
public:
  enum { FLAG_RENDER_TARGET = 8 };

  // Creates the OpenGL objects at once. Throws GraphicsException when a side
  // exceeds GL_MAX_TEXTURE_SIZE.
  GL1_Texture(GL1_Context* context, int width, int height, int extraMipLevels,
              const SurfaceFormat& format, int flags);
  ~GL1_Texture() override;

  int getWidth() const override { return width_; }
  int getHeight() const override { return height_; }
  SurfaceFormat getFormat() const override { return format_; }
  void uploadRect(int x, int y, const void* pixels, int pitch, int mipLevel, int width, int height,
                  const SurfaceFormat& format, const void* palette,
                  const SurfaceFormat& paletteFormat) override;
  Rect getRect() const override { return Rect{0, 0, width_, height_}; }
  const char* getName() const override { return name_.c_str(); }
  void setName(const lang::String& name) override { name_ = name; }

  // (Re)creates the OpenGL objects: level 0 of width x height and
  // extraMipLevels smaller levels.
  void create(int width, int height, int extraMipLevels, const SurfaceFormat& format, int flags);
  // Deletes the OpenGL objects; their names are kept.
  void releaseGLObjects();
  // create again from the creation arguments, then the CPU copies uploaded.
  void restore();

  GLuint textureName() const { return texture_; }
  GLuint framebufferName() const { return framebuffer_; }
  GLuint depthRenderbufferName() const { return depthRenderbuffer_; }
  // Null once the context is gone.
  GL1_Context* context() const { return context_; }
  // The context's destructor calls it: no OpenGL calls from now on.
  void detachContext() { context_ = nullptr; }
  int shadowCopyCount() const { return shadowCopies_.size(); }

private:
  GLuint texture_;
  GLuint framebuffer_;
  GLuint depthRenderbuffer_;
  int width_;
  int height_;
  SurfaceFormat format_;
  lang::String name_;
  GL1_Context* context_; // not counted
  int savedWidth_;
  int savedHeight_;
  int savedMipLevels_;
  SurfaceFormat savedFormat_;
  int savedReserved_;
  int savedFlags_;
  lang::Array<lang::Ptr<ShadowingSurfaceData>> shadowCopies_;
  bool restoring_;
};

} // namespace gr

#endif
