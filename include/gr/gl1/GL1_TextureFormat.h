#ifndef GR_GL1_GL1_TEXTUREFORMAT_H
#define GR_GL1_GL1_TEXTUREFORMAT_H

#include "gr/SurfaceFormat.h"
#include "gr/gl1/GL.h"

namespace gr {

// The OpenGL pixel format and type of a surface format; a texture's internal
// format is the same value as its pixel format. DXT1, DXT3 and DXT5 give the
// S3TC internal formats and type 0. A format without a mapping logs
// "Trying to create texture with undefined color format: %s\n" and leaves
// both outputs as the caller preset them.
void getGLTextureFormat(const SurfaceFormat& format, GLenum* pixelFormat, GLenum* pixelType);
// True when getGLTextureFormat has a mapping for format (nothing is logged).
bool hasGLTextureFormat(const SurfaceFormat& format);

} // namespace gr

#endif
