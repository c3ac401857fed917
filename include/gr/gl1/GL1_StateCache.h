#ifndef GR_GL1_GL1_STATECACHE_H
#define GR_GL1_GL1_STATECACHE_H

#include "gr/gl1/GL.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "math/float4x4.h"

namespace gr {

// The shadow of the OpenGL state that the back end changes. Every change goes
// through the functions below, which call OpenGL only when the value differs
// from the shadow. Nothing else may change that state behind it: the shadow is
// never read back. Main thread only.
class GL1_StateCache {
public:
  enum {
    TEXTURE_UNITS = 8,
    // GL_MODELVIEW, GL_PROJECTION, then the texture matrix of each unit.
    MATRICES = 2 + TEXTURE_UNITS,
  };
  typedef lang::Hashtable<unsigned, bool, lang::Hash<unsigned>> CapabilityTable;

  // OpenGL's starting state, except for the viewport, the scissor box and the
  // depth function, whose values force the first call.
  GL1_StateCache();

  // glEnable state by key: the capability's enum, GL_TEXTURE_2D + n for
  // GL_TEXTURE_2D on unit n. An absent key counts as disabled.
  CapabilityTable capabilities;
  math::float4x4 matrices[MATRICES];
  int viewport[4]; // x0, y0, x1, y1 in OpenGL window coordinates
  int scissor[4];
  GLenum clientActiveTexture;
  GLenum activeTexture;
  GLuint boundTexture[TEXTURE_UNITS]; // GL_TEXTURE_2D binding per unit
  GLenum blendSrc;
  GLenum blendDst;
  GLenum depthFunc; // 0 until the first glDepthFunc
  GLenum frontFace;
  GLenum matrixModeSent;     // given to glMatrixMode last
  GLenum matrixModeSelected; // target of the next loadMatrixCached
  bool vertexArray;
  bool normalArray;
  bool colorArray;
  bool texCoordArray[TEXTURE_UNITS]; // per client texture unit
  GLuint arrayBuffer;
  GLuint elementArrayBuffer;
  float clearColor[4];
  float lineWidth;
  bool depthMask;
};

// The process-wide cache.
GL1_StateCache& stateCache();

// Puts every cached value back to the starting state of a fresh OpenGL
// context; a new context calls it before its first OpenGL call.
void restoreStateCache();
// Forgets every capability (all count as disabled); other values stay.
void resetStateCache();

void enableCached(GLenum capability);
void disableCached(GLenum capability);
// GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, or GL_TEXTURE_COORD_ARRAY
// of the client active unit; other arrays go to OpenGL uncached.
void enableClientStateCached(GLenum array);
void disableClientStateCached(GLenum array);

// A negative width or height is refused by OpenGL: nothing is sent or stored.
void setViewportCached(int x, int y, int width, int height);
// A negative width or height is sent and stored as 0.
void setScissorCached(int x, int y, int width, int height);
void setClearColorCached(float r, float g, float b, float a);

// Chooses the matrix that loadMatrixCached loads (GL_MODELVIEW, GL_PROJECTION
// or GL_TEXTURE of the active unit); no OpenGL call.
void selectMatrixCached(GLenum mode);
// m is row-major acting on column vectors; OpenGL gets its transpose.
void loadMatrixCached(const math::float4x4& m);

// Texture units 0 to 7; others are ignored.
void setActiveTextureCached(int unit);
void setClientActiveTextureCached(int unit);
// GL_TEXTURE_2D binding of the active unit; 0 unbinds.
void bindTextureCached(GLuint name);
// glDeleteTextures; OpenGL unbinds the name from every unit, and so does the cache.
void deleteTextureCached(GLuint name);
void bindArrayBufferCached(GLuint name);
void bindElementArrayBufferCached(GLuint name);
// glDeleteBuffers; a deleted buffer that was bound is bound no longer.
void deleteBufferCached(GLuint name);

void setBlendFuncCached(GLenum src, GLenum dst);
void setDepthFuncCached(GLenum func);
void setDepthMaskCached(bool enabled);
// A width that is not above 0 is refused by OpenGL: nothing is sent or stored.
void setLineWidthCached(float width);
void setFrontFaceCached(GLenum mode);

} // namespace gr

#endif
