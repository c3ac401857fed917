/*
 * Routes OpenGL calls through a replaceable table of function pointers that is generated from one
 * macro list. Each row of the list carries a call's result type, name, parameters and arguments,
 * so declaring the table, or any other per-function expansion, needs no second list to keep in
 * step. The starting routine is itself a pointer in the table, so a replacement table can bring
 * its own start along with its own entries. That pointer has to be set and called, with a context
 * current, before the first drawing call. The names lack the prefix for a practical reason too:
 * GLEW defines many prefixed names as macros, which would rewrite members spelled the same way.
 */
#ifndef GR_GL1_GL_H
#define GR_GL1_GL_H

#include <GL/glew.h>

namespace gr {
namespace gl1 {

// Every OpenGL entry point that the OpenGL 1 back end calls, as
// X(result, name, (parameters), (arguments)); the names drop the "gl" prefix.
#define TREB_GL_FUNCTIONS(X)                                                                     \
  X(void, Enable, (GLenum cap), (cap))                                                           \
  X(void, Disable, (GLenum cap), (cap))                                                          \
  X(GLboolean, IsEnabled, (GLenum cap), (cap))                                                   \
  X(void, EnableClientState, (GLenum array), (array))                                            \
  X(void, DisableClientState, (GLenum array), (array))                                           \
  X(void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                      \
  X(void, Scissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                       \
  X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                \
  X(void, Clear, (GLbitfield mask), (mask))                                                      \
  X(void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))         \
  X(void, MatrixMode, (GLenum mode), (mode))                                                     \
  X(void, LoadMatrixf, (const GLfloat* m), (m))                                                  \
  X(void, BindTexture, (GLenum target, GLuint name), (target, name))                             \
  X(void, GenTextures, (GLsizei n, GLuint* names), (n, names))                                   \
  X(void, DeleteTextures, (GLsizei n, const GLuint* names), (n, names))                          \
  X(void, TexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))     \
  X(void, TexImage2D,                                                                            \
    (GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border,       \
     GLenum format, GLenum type, const void* pixels),                                            \
    (target, level, internalFormat, w, h, border, format, type, pixels))                         \
  X(void, TexSubImage2D,                                                                         \
    (GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,          \
     GLenum type, const void* pixels),                                                           \
    (target, level, x, y, w, h, format, type, pixels))                                           \
  X(void, CompressedTexImage2D,                                                                  \
    (GLenum target, GLint level, GLenum internalFormat, GLsizei w, GLsizei h, GLint border,      \
     GLsizei size, const void* data),                                                            \
    (target, level, internalFormat, w, h, border, size, data))                                   \
  X(void, PixelStorei, (GLenum pname, GLint param), (pname, param))                              \
  X(void, TexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))           \
  X(void, BlendFunc, (GLenum src, GLenum dst), (src, dst))                                       \
  X(void, DepthFunc, (GLenum func), (func))                                                      \
  X(void, DepthMask, (GLboolean flag), (flag))                                                   \
  X(void, LineWidth, (GLfloat width), (width))                                                   \
  X(void, FrontFace, (GLenum mode), (mode))                                                      \
  X(void, Color4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                   \
  X(void, Lightfv, (GLenum light, GLenum pname, const GLfloat* params), (light, pname, params))  \
  X(void, Materialfv, (GLenum face, GLenum pname, const GLfloat* params), (face, pname, params)) \
  X(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const void* p),               \
    (size, type, stride, p))                                                                     \
  X(void, NormalPointer, (GLenum type, GLsizei stride, const void* p), (type, stride, p))        \
  X(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const void* p),                \
    (size, type, stride, p))                                                                     \
  X(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* p),             \
    (size, type, stride, p))                                                                     \
  X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))           \
  X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),          \
    (mode, count, type, indices))                                                                \
  X(void, ActiveTexture, (GLenum unit), (unit))                                                  \
  X(void, ClientActiveTexture, (GLenum unit), (unit))                                            \
  X(void, GenBuffers, (GLsizei n, GLuint* names), (n, names))                                    \
  X(void, DeleteBuffers, (GLsizei n, const GLuint* names), (n, names))                           \
  X(void, BindBuffer, (GLenum target, GLuint name), (target, name))                              \
  X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),          \
    (target, size, data, usage))                                                                 \
  X(void, GenFramebuffersEXT, (GLsizei n, GLuint* names), (n, names))                            \
  X(void, DeleteFramebuffersEXT, (GLsizei n, const GLuint* names), (n, names))                   \
  X(void, BindFramebufferEXT, (GLenum target, GLuint name), (target, name))                      \
  X(void, FramebufferTexture2DEXT,                                                               \
    (GLenum target, GLenum attachment, GLenum texTarget, GLuint texture, GLint level),           \
    (target, attachment, texTarget, texture, level))                                             \
  X(GLenum, CheckFramebufferStatusEXT, (GLenum target), (target))                                \
  X(void, GenRenderbuffersEXT, (GLsizei n, GLuint* names), (n, names))                           \
  X(void, DeleteRenderbuffersEXT, (GLsizei n, const GLuint* names), (n, names))                  \
  X(void, BindRenderbufferEXT, (GLenum target, GLuint name), (target, name))                     \
  X(void, RenderbufferStorageEXT, (GLenum target, GLenum format, GLsizei w, GLsizei h),          \
    (target, format, w, h))                                                                      \
  X(void, FramebufferRenderbufferEXT,                                                            \
    (GLenum target, GLenum attachment, GLenum rbTarget, GLuint renderbuffer),                    \
    (target, attachment, rbTarget, renderbuffer))                                                \
  X(void, GetIntegerv, (GLenum pname, GLint* out), (pname, out))                                 \
  X(void, GetFloatv, (GLenum pname, GLfloat* out), (pname, out))                                 \
  X(void, GetBooleanv, (GLenum pname, GLboolean* out), (pname, out))                             \
  X(const GLubyte*, GetString, (GLenum name), (name))                                            \
  X(void, ReadPixels,                                                                            \
    (GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels),          \
    (x, y, w, h, format, type, pixels))                                                          \
  X(void, Finish, (), ())

// The one dispatch point of the back end: every OpenGL call goes through this
// table, so a test can put a recorder in its place.
struct GL {
// Turns one row into a function pointer member: the row for Enable becomes void(GLAPIENTRY*
// Enable)(GLenum cap); and the one for Finish becomes void(GLAPIENTRY* Finish)();. The params
// column brings its own parentheses, so it serves directly as the parameter list, while args is
// for expansions that forward a call and is dropped here. The semicolon belongs to the macro
// because the list puts no separator between rows. GLAPIENTRY carries the platform's calling
// convention, which is __stdcall on 32-bit Windows, so a function put into the table by a test
// must be declared with it as well, or the pointer types do not match there.
#define TREB_GL_MEMBER(result, name, params, args) result(GLAPIENTRY* name) params;
  // The members come out in list order ahead of init and framebufferObject, so a positional brace
  // initialiser of the struct would have to follow that order. They are plain data pointers: a
  // call reads gl.BindTexture(target, name), and assigning the whole struct saves or swaps all
  // entries at once. GLEW leaves the pointer of a function that the driver lacks null, so after
  // initFromGlew the entries ending in EXT can still be null, and framebufferObject has to be
  // tested before they are called. The helper macro is undefined right after use, while the list
  // stays defined for further expansions by files that include this header.
  TREB_GL_FUNCTIONS(TREB_GL_MEMBER)
#undef TREB_GL_MEMBER

  // Makes the table ready on the OpenGL context current on this thread and
  // sets the flags below: 0, or a GLEW error code.
  int (*init)();

  // GL_EXT_framebuffer_object is available.
  bool framebufferObject;
};

// The table in use. Its entries are null until init has run.
extern GL gl;

// The usual init: glewInit, then every entry from GLEW.
int initFromGlew();

// GLEW's text for an init result; codes above 4 take the text of code 4.
const char* initErrorString(int code);

} // namespace gl1
} // namespace gr

#endif
