/*
 * Keeps a copy of the GL state that the back end changes and sends a GL call only when a value
 * differs from the copy. One cache serves the whole process, so it describes a single GL context,
 * and changing the same state by direct GL calls makes it wrong. Texture binds, texture matrices
 * and coordinate arrays belong to a unit, so the active or client active unit has to be set before
 * them. selectMatrixCached sends nothing by itself; loadMatrixCached switches the mode when it has
 * a new matrix to load.
 */
#include "gr/gl1/GL1_StateCache.h"

#include <cstring>

namespace gr {

using gl1::gl;

namespace {

// The capabilities with their starting state (40 entries).
const GLenum startEnabled[] = {GL_MULTISAMPLE, GL_DITHER};
// GL_TEXTURE_2D is tracked per unit under the cache's own keys, GL_TEXTURE_2D plus 0 to 7, which
// keyOf builds; GL itself gets plain GL_TEXTURE_2D.
const GLenum startDisabled[] = {GL_VERTEX_ARRAY,
                                GL_NORMAL_ARRAY,
                                GL_COLOR_ARRAY,
                                GL_TEXTURE_COORD_ARRAY,
                                GL_NORMALIZE,
                                GL_RESCALE_NORMAL,
                                GL_CLIP_PLANE0,
                                GL_CLIP_PLANE1,
                                GL_CLIP_PLANE2,
                                GL_CLIP_PLANE3,
                                GL_CLIP_PLANE4,
                                GL_CLIP_PLANE5,
                                GL_FOG,
                                GL_LIGHTING,
                                GL_COLOR_MATERIAL,
                                GL_LIGHT0,
                                GL_POINT_SMOOTH,
                                GL_LINE_SMOOTH,
                                GL_CULL_FACE,
                                GL_POLYGON_OFFSET_FILL,
                                GL_SAMPLE_ALPHA_TO_COVERAGE,
                                GL_SAMPLE_ALPHA_TO_ONE,
                                GL_SAMPLE_COVERAGE,
                                GL_SAMPLE_COVERAGE_INVERT,
                                GL_TEXTURE_2D + 0,
                                GL_TEXTURE_2D + 1,
                                GL_TEXTURE_2D + 2,
                                GL_TEXTURE_2D + 3,
                                GL_TEXTURE_2D + 4,
                                GL_TEXTURE_2D + 5,
                                GL_TEXTURE_2D + 6,
                                GL_TEXTURE_2D + 7,
                                GL_SCISSOR_TEST,
                                GL_ALPHA_TEST,
                                GL_STENCIL_TEST,
                                GL_DEPTH_TEST,
                                GL_BLEND,
                                GL_COLOR_LOGIC_OP};

// Records starting values without sending a GL call, so the copy holds only while GL really is in
// its starting state.
void setStart(GL1_StateCache& c) {
  c.capabilities = GL1_StateCache::CapabilityTable();
  for (GLenum cap : startEnabled)
    c.capabilities.put(cap, true);
  for (GLenum cap : startDisabled)
    c.capabilities.put(cap, false);
  for (math::float4x4& m : c.matrices)
    m.setIdentity();
  for (int i = 0; i < 4; ++i) {
    // The start box runs from -10000 to 10000 on both axes, 20000 wide, so an ordinary first
    // viewport or scissor differs and is sent.
    c.viewport[i] = c.scissor[i] = i < 2 ? -10000 : 10000;
    c.clearColor[i] = 0.f;
  }
  c.clientActiveTexture = GL_TEXTURE0;
  c.activeTexture = GL_TEXTURE0;
  for (int i = 0; i < GL1_StateCache::TEXTURE_UNITS; ++i) {
    c.boundTexture[i] = 0;
    c.texCoordArray[i] = false;
  }
  c.blendSrc = GL_ONE;
  c.blendDst = GL_ZERO;
  // 0 is no valid depth function, so the first setDepthFuncCached gets through even for GL's
  // default GL_LESS.
  c.depthFunc = 0;
  c.frontFace = GL_CCW;
  c.matrixModeSent = GL_MODELVIEW;
  c.matrixModeSelected = GL_MODELVIEW;
  c.vertexArray = c.normalArray = c.colorArray = false;
  c.arrayBuffer = 0;
  c.elementArrayBuffer = 0;
  c.lineWidth = 1.f;
  c.depthMask = true;
}

// The unit number of a GL_TEXTUREn enum.
int unitOf(GLenum unit) { return static_cast<int>(unit - GL_TEXTURE0); }

// The table key of a capability on the active unit.
unsigned keyOf(GLenum capability) {
  // With unit 2 active, GL_TEXTURE_2D becomes GL_TEXTURE_2D + 2, so each unit has its own flag.
  if (capability == GL_TEXTURE_2D)
    return GL_TEXTURE_2D + unitOf(stateCache().activeTexture);
  return capability;
}

// The client-array flag of array, or null for an array without one.
bool* clientFlagOf(GLenum array) {
  GL1_StateCache& c = stateCache();
  switch (array) {
  case GL_VERTEX_ARRAY:
    return &c.vertexArray;
  case GL_NORMAL_ARRAY:
    return &c.normalArray;
  case GL_COLOR_ARRAY:
    return &c.colorArray;
  case GL_TEXTURE_COORD_ARRAY:
    // Follows the client active unit, which GL keeps apart from the active unit used for binds and
    // matrices.
    return &c.texCoordArray[unitOf(c.clientActiveTexture)];
  default:
    return nullptr;
  }
}

// Boxes are kept as corners: x 10 and width 100 are stored as 10 and 110, and sameBox gets the
// width back by subtracting.
void setBox(int* box, int x, int y, int width, int height) {
  box[0] = x;
  box[1] = y;
  box[2] = x + width;
  box[3] = y + height;
}

bool sameBox(const int* box, int x, int y, int width, int height) {
  return box[0] == x && box[1] == y && box[2] - box[0] == width && box[3] - box[1] == height;
}

bool validUnit(int unit) { return unit >= 0 && unit < GL1_StateCache::TEXTURE_UNITS; }

} // namespace

GL1_StateCache::GL1_StateCache() { setStart(*this); }

GL1_StateCache& stateCache() {
  static GL1_StateCache cache;
  return cache;
}

// Sends no GL calls, so it fits only when GL is back at its starting values, as with a new
// context.
void restoreStateCache() { setStart(stateCache()); }

// Empties just the capability table; bindings, matrices and the other values stay as recorded.
void resetStateCache() { stateCache().capabilities = GL1_StateCache::CapabilityTable(); }

void enableCached(GLenum capability) {
  bool& enabled = stateCache().capabilities[keyOf(capability)];
  if (enabled)
    return;
  enabled = true;
  gl.Enable(capability);
}

void disableCached(GLenum capability) {
  bool& enabled = stateCache().capabilities[keyOf(capability)];
  if (!enabled)
    return;
  enabled = false;
  gl.Disable(capability);
}

void enableClientStateCached(GLenum array) {
  bool* enabled = clientFlagOf(array);
  // An array without a flag has no record to compare, so its call goes to GL each time.
  if (enabled && *enabled)
    return;
  if (enabled)
    *enabled = true;
  gl.EnableClientState(array);
}

void disableClientStateCached(GLenum array) {
  bool* enabled = clientFlagOf(array);
  if (enabled && !*enabled)
    return;
  if (enabled)
    *enabled = false;
  gl.DisableClientState(array);
}

void setViewportCached(int x, int y, int width, int height) {
  int* box = stateCache().viewport;
  // GL rejects a negative size, so such a call is dropped and the record keeps matching GL.
  if (width < 0 || height < 0 || sameBox(box, x, y, width, height))
    return;
  setBox(box, x, y, width, height);
  gl.Viewport(x, y, width, height);
}

void setScissorCached(int x, int y, int width, int height) {
  int* box = stateCache().scissor;
  if (sameBox(box, x, y, width, height))
    return;
  // Unlike in the viewport, a negative size becomes 0, which leaves an empty scissor box.
  if (width < 0)
    width = 0;
  if (height < 0)
    height = 0;
  setBox(box, x, y, width, height);
  gl.Scissor(x, y, width, height);
}

void setClearColorCached(float r, float g, float b, float a) {
  float* c = stateCache().clearColor;
  if (c[0] == r && c[1] == g && c[2] == b && c[3] == a)
    return;
  c[0] = r;
  c[1] = g;
  c[2] = b;
  c[3] = a;
  gl.ClearColor(r, g, b, a);
}

void selectMatrixCached(GLenum mode) { stateCache().matrixModeSelected = mode; }

void loadMatrixCached(const math::float4x4& m) {
  GL1_StateCache& c = stateCache();
  int index;
  switch (c.matrixModeSelected) {
  case GL_MODELVIEW:
    index = 0;
    break;
  case GL_PROJECTION:
    index = 1;
    break;
  case GL_TEXTURE:
    // Slots 0 and 1 hold modelview and projection; the texture matrices follow per unit, so unit 1
    // uses slot 3.
    index = 2 + unitOf(c.activeTexture);
    break;
  default:
    return;
  }
  // Word by word: -0 differs from 0, and a NaN equals its own copy.
  if (std::memcmp(c.matrices[index].m, m.m, sizeof m.m) == 0)
    return;
  c.matrices[index] = m;
  // glMatrixMode is sent only now that a load is certain, so selecting a mode without a new matrix
  // costs no call.
  if (c.matrixModeSent != c.matrixModeSelected) {
    c.matrixModeSent = c.matrixModeSelected;
    gl.MatrixMode(c.matrixModeSent);
  }
  // GL wants column order, while these matrices are stored by rows. The x translation at m[3] (row
  // 0, column 3) moves to t[12].
  GLfloat t[16];
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k)
      t[4 * k + r] = m.m[4 * r + k];
  gl.LoadMatrixf(t);
}

void setActiveTextureCached(int unit) {
  GL1_StateCache& c = stateCache();
  // A unit out of range is ignored, since it would later index past the per-unit arrays.
  if (!validUnit(unit) || c.activeTexture == GLenum(GL_TEXTURE0 + unit))
    return;
  c.activeTexture = GL_TEXTURE0 + unit;
  gl.ActiveTexture(c.activeTexture);
}

void setClientActiveTextureCached(int unit) {
  GL1_StateCache& c = stateCache();
  if (!validUnit(unit) || c.clientActiveTexture == GLenum(GL_TEXTURE0 + unit))
    return;
  c.clientActiveTexture = GL_TEXTURE0 + unit;
  gl.ClientActiveTexture(c.clientActiveTexture);
}

void bindTextureCached(GLuint name) {
  GLuint& bound = stateCache().boundTexture[unitOf(stateCache().activeTexture)];
  if (bound == name)
    return;
  bound = name;
  gl.BindTexture(GL_TEXTURE_2D, name);
}

void deleteTextureCached(GLuint name) {
  if (name == 0)
    return;
  // GL resets the binding of a deleted texture to 0 and may hand the name out again. Without this
  // loop, a new texture with the same name would look bound already and its bind would be skipped.
  for (GLuint& bound : stateCache().boundTexture)
    if (bound == name)
      bound = 0;
  gl.DeleteTextures(1, &name);
}

void bindArrayBufferCached(GLuint name) {
  GLuint& bound = stateCache().arrayBuffer;
  if (bound == name)
    return;
  bound = name;
  gl.BindBuffer(GL_ARRAY_BUFFER, name);
}

void bindElementArrayBufferCached(GLuint name) {
  GLuint& bound = stateCache().elementArrayBuffer;
  if (bound == name)
    return;
  bound = name;
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
}

void deleteBufferCached(GLuint name) {
  if (name == 0)
    return;
  GL1_StateCache& c = stateCache();
  // GL drops the binding of a deleted buffer as well, so the record follows.
  if (c.arrayBuffer == name)
    c.arrayBuffer = 0;
  if (c.elementArrayBuffer == name)
    c.elementArrayBuffer = 0;
  gl.DeleteBuffers(1, &name);
}

void setBlendFuncCached(GLenum src, GLenum dst) {
  GL1_StateCache& c = stateCache();
  if (c.blendSrc == src && c.blendDst == dst)
    return;
  c.blendSrc = src;
  c.blendDst = dst;
  gl.BlendFunc(src, dst);
}

void setDepthFuncCached(GLenum func) {
  GLenum& cached = stateCache().depthFunc;
  if (cached == func)
    return;
  cached = func;
  gl.DepthFunc(func);
}

void setDepthMaskCached(bool enabled) {
  bool& cached = stateCache().depthMask;
  if (cached == enabled)
    return;
  cached = enabled;
  gl.DepthMask(enabled ? GL_TRUE : GL_FALSE);
}

void setLineWidthCached(float width) {
  float& cached = stateCache().lineWidth;
  // Written as !(width > 0) so that NaN is refused along with zero and negative widths.
  if (!(width > 0.f) || cached == width)
    return;
  cached = width;
  gl.LineWidth(width);
}

void setFrontFaceCached(GLenum mode) {
  GLenum& cached = stateCache().frontFace;
  if (cached == mode)
    return;
  cached = mode;
  gl.FrontFace(mode);
}

} // namespace gr
