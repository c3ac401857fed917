/*
 * Translates surface formats into the format and type enums that OpenGL texture calls take. One
 * table in mapFormat() serves both functions: hasGLTextureFormat() only reports whether an entry
 * exists, while getGLTextureFormat() hands the pair out. For a format without an entry it prints a
 * notice and leaves the caller's variables as they were, so callers set them beforehand.
 */
#include "gr/gl1/GL1_TextureFormat.h"

#include "lang/Debug.h"

namespace gr {

namespace {

// The mapping of format into f and t; false, with both untouched, without one.
bool mapFormat(const SurfaceFormat& format, GLenum& f, GLenum& t) {
  switch (format.type()) {
  // Cases that do not set t keep the type the caller started with, which is GL_UNSIGNED_BYTE in
  // getGLTextureFormat().
  case SurfaceFormat::R8G8B8:
  case SurfaceFormat::B8G8R8: f = GL_RGB; break;
  case SurfaceFormat::A8R8G8B8:
  case SurfaceFormat::A8B8G8R8: f = GL_RGBA; break;
  case SurfaceFormat::R5G6B5: f = GL_RGB, t = GL_UNSIGNED_SHORT_5_6_5; break;
  case SurfaceFormat::P8:
  case SurfaceFormat::L8: f = GL_LUMINANCE; break;
  case SurfaceFormat::A8L8: f = GL_LUMINANCE_ALPHA; break;
  case SurfaceFormat::R4G4B4A4: f = GL_RGBA, t = GL_UNSIGNED_SHORT_4_4_4_4; break;
  case SurfaceFormat::R5G5B5A1: f = GL_RGBA, t = GL_UNSIGNED_SHORT_5_5_5_1; break;
  // DXT1 keeps its one-bit alpha: images of it draw with blending.
  case SurfaceFormat::DXT1: f = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, t = 0; break;
  // Compressed data has no component type, so t is 0 and f goes to CompressedTexImage2D as the
  // internal format.
  case SurfaceFormat::DXT3: f = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, t = 0; break;
  case SurfaceFormat::DXT5: f = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, t = 0; break;
  default: return false;
  }
  return true;
}

} // namespace

bool hasGLTextureFormat(const SurfaceFormat& format) {
  GLenum f = 0, t = 0;
  return mapFormat(format, f, t);
}

void getGLTextureFormat(const SurfaceFormat& format, GLenum* pixelFormat, GLenum* pixelType) {
  GLenum f = 0, t = GL_UNSIGNED_BYTE;
  if (!mapFormat(format, f, t)) {
    debugNotice("Trying to create texture with undefined color format: %s\n", format.toString());
    return;
  }
  *pixelFormat = f;
  *pixelType = t;
}

} // namespace gr
