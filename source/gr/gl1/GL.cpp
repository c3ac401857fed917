/*
 * Holds the table of OpenGL entry points that the renderer calls through, null until gl.init runs
 * with a context current.
 */
#include "gr/gl1/GL.h"

namespace gr {
namespace gl1 {

// Null entries until init fills them.
#define TREB_GL_NULL(result, name, params, args) nullptr,
GL gl = {TREB_GL_FUNCTIONS(TREB_GL_NULL) initFromGlew, false};
#undef TREB_GL_NULL

int initFromGlew() {
  GLenum result = glewInit();
  if (result != GLEW_OK)
    return static_cast<int>(result);
// Copied after glewInit succeeds, since that call loads the pointers; on failure the table stays
// unchanged.
#define TREB_GL_FILL(result, name, params, args) gl.name = gl##name;
  TREB_GL_FUNCTIONS(TREB_GL_FILL)
#undef TREB_GL_FILL
  gl.framebufferObject = GLEW_EXT_framebuffer_object != 0;
  return 0;
}

const char* initErrorString(int code) {
  if (code > GLEW_ERROR_NO_GLX_DISPLAY)
    code = GLEW_ERROR_NO_GLX_DISPLAY;
  return reinterpret_cast<const char*>(glewGetErrorString(static_cast<GLenum>(code)));
}

} // namespace gl1
} // namespace gr
