/*
 * Checks the state cache against a real OpenGL context. Random cached calls change the cache and
 * OpenGL together; then each cached value is compared with what OpenGL itself reports. The queries
 * go straight to OpenGL, since asking through the cache would compare it with itself, and the
 * texture units moved on the way are put back. State carries over from one seed to the next.
 */
#include "gr/gl1/GL1_StateCache.h"

#include "gr/support/RealContext.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace gr;
using gl1::gl;
using grtest::integer;

namespace {

const GLenum capabilities[] = {GL_BLEND,      GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST,
                               GL_FOG,        GL_LIGHTING,   GL_DITHER,    GL_NORMALIZE,
                               GL_ALPHA_TEST, GL_TEXTURE_2D, GL_LIGHT0,    GL_COLOR_MATERIAL};
const GLenum arrays[] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY};
const GLenum blendFactors[] = {GL_ZERO, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR};
const GLenum depthFuncs[] = {GL_LESS, GL_LEQUAL, GL_ALWAYS, GL_GREATER};
const GLenum matrixModes[] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};

// N is deduced from the array, so lists can grow freely. The distribution includes both bounds,
// hence N - 1.
template <class T, size_t N> T pick(std::mt19937& random, const T (&values)[N]) {
  return values[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

// One random cached call among every kind the cache has.
void randomCall(std::mt19937& random, const GLuint* textures, const GLuint* buffers) {
  auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  auto unit = [&] { return std::uniform_real_distribution<float>(0.f, 1.f)(random); };
  // Both bounds are included, so 0 to 17 covers the eighteen cases. A new case needs a higher
  // bound or it will not be drawn.
  switch (in(0, 17)) {
  case 0:
    enableCached(pick(random, capabilities));
    break;
  case 1:
    disableCached(pick(random, capabilities));
    break;
  case 2:
    enableClientStateCached(pick(random, arrays));
    break;
  case 3:
    disableClientStateCached(pick(random, arrays));
    break;
  case 4:
    // Sizes can come out negative here, which glViewport and glScissor refuse with
    // GL_INVALID_VALUE. The error check after the loop therefore requires the cached calls to keep
    // such boxes from OpenGL.
    setViewportCached(in(-50, 50), in(-50, 50), in(-5, 300), in(-5, 300));
    break;
  case 5:
    setScissorCached(in(-50, 50), in(-50, 50), in(-5, 300), in(-5, 300));
    break;
  case 6:
    // OpenGL clamps the clear colour to 0 to 1, so values stay in that range to read back as sent.
    setClearColorCached(unit(), unit(), unit(), in(0, 1) ? 1.f : unit());
    break;
  case 7: {
    selectMatrixCached(pick(random, matrixModes));
    math::float4x4 m;
    m.setIdentity();
    // One matrix in three stays the identity. The others hold quarters from -2 to 2, which floats
    // represent exactly, so they can be compared with EXPECT_EQ.
    if (in(0, 2))
      for (float& e : m.m)
        e = float(in(-8, 8)) / 4.f;
    loadMatrixCached(m);
    break;
  }
  case 8:
    setActiveTextureCached(in(0, 7));
    break;
  case 9:
    setClientActiveTextureCached(in(0, 7));
    break;
  case 10:
    // One bind in four uses 0, which means no texture.
    bindTextureCached(in(0, 3) ? textures[in(0, 5)] : 0);
    break;
  case 11:
    // Deleting a bound texture makes OpenGL fall back to 0 for that binding, and the cache has to
    // follow. The name stays in the array and may be bound or deleted again later.
    deleteTextureCached(textures[in(0, 5)]);
    break;
  case 12:
    if (in(0, 1))
      bindArrayBufferCached(in(0, 3) ? buffers[in(0, 3)] : 0);
    else
      bindElementArrayBufferCached(in(0, 3) ? buffers[in(0, 3)] : 0);
    break;
  case 13:
    deleteBufferCached(buffers[in(0, 3)]);
    break;
  case 14:
    setBlendFuncCached(pick(random, blendFactors), pick(random, blendFactors));
    break;
  case 15:
    setDepthFuncCached(pick(random, depthFuncs));
    setDepthMaskCached(in(0, 1) != 0);
    break;
  case 16:
    // Gives widths from -1 to 6 in steps of a half. glLineWidth refuses zero and less, so those
    // too must not reach OpenGL.
    setLineWidthCached(float(in(-2, 12)) / 2.f);
    break;
  case 17:
    setFrontFaceCached(in(0, 1) ? GL_CW : GL_CCW);
    break;
  }
}

// Every cached value against what OpenGL reports.
void expectCacheMatchesOpenGL() {
  const GL1_StateCache& c = stateCache();
  // next() moves to an entry before key() and value() are read.
  for (GL1_StateCache::CapabilityTable::ConstIterator it(c.capabilities); it.next();) {
    unsigned key = it.key();
    // Per-unit texturing is checked below, the client arrays have flags of
    // their own, and the coverage inversion is no capability.
    bool clientArray = key == GL_VERTEX_ARRAY || key == GL_NORMAL_ARRAY || key == GL_COLOR_ARRAY ||
                       key == GL_TEXTURE_COORD_ARRAY;
    if ((key >= GL_TEXTURE_2D && key < GL_TEXTURE_2D + 8) || clientArray ||
        key == GL_SAMPLE_COVERAGE_INVERT)
      continue;
    EXPECT_EQ(gl.IsEnabled(key) != 0, it.value()) << "capability " << std::hex << key;
  }
  // Units are switched directly in OpenGL, because the cached setters would alter the very values
  // under test.
  for (int u = 0; u < GL1_StateCache::TEXTURE_UNITS; ++u) {
    gl.ActiveTexture(GL_TEXTURE0 + u);
    EXPECT_EQ(gl.IsEnabled(GL_TEXTURE_2D) != 0, c.capabilities.get(GL_TEXTURE_2D + u))
        << "unit " << u;
    EXPECT_EQ(GLuint(integer(GL_TEXTURE_BINDING_2D)), c.boundTexture[u]) << "unit " << u;
    // OpenGL returns columns first and the cache stores rows first, so i = 12, the x translation,
    // is compared with element 3. Slots 0 and 1 are modelview and projection; texture unit u
    // follows at 2 + u.
    GLfloat m[16];
    gl.GetFloatv(GL_TEXTURE_MATRIX, m);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(m[i], c.matrices[2 + u].m[(i % 4) * 4 + i / 4]) << "unit " << u;
    // The texture coordinate array is switched per client unit, which is selected apart from the
    // active texture unit.
    gl.ClientActiveTexture(GL_TEXTURE0 + u);
    EXPECT_EQ(gl.IsEnabled(GL_TEXTURE_COORD_ARRAY) != 0, c.texCoordArray[u]) << "unit " << u;
  }
  // Puts back the units the loop changed behind the cache. Otherwise later cached calls could be
  // dropped as repeats while OpenGL stood on another unit.
  gl.ActiveTexture(c.activeTexture);
  gl.ClientActiveTexture(c.clientActiveTexture);
  EXPECT_EQ(GLenum(integer(GL_ACTIVE_TEXTURE)), c.activeTexture);
  EXPECT_EQ(GLenum(integer(GL_CLIENT_ACTIVE_TEXTURE)), c.clientActiveTexture);

  const GLenum matrixQueries[2] = {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX};
  for (int k = 0; k < 2; ++k) {
    GLfloat m[16];
    gl.GetFloatv(matrixQueries[k], m);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(m[i], c.matrices[k].m[(i % 4) * 4 + i / 4]) << "matrix " << k;
  }
  EXPECT_EQ(GLenum(integer(GL_MATRIX_MODE)), c.matrixModeSent);

  // OpenGL reports position and size, the cache holds two corners: corners 10, 20, 110, 70 must
  // match 10, 20, 100, 50.
  GLint box[4];
  gl.GetIntegerv(GL_VIEWPORT, box);
  EXPECT_EQ(std::vector<int>(box, box + 4),
            (std::vector<int>{c.viewport[0], c.viewport[1], c.viewport[2] - c.viewport[0],
                              c.viewport[3] - c.viewport[1]}));
  gl.GetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(std::vector<int>(box, box + 4),
            (std::vector<int>{c.scissor[0], c.scissor[1], c.scissor[2] - c.scissor[0],
                              c.scissor[3] - c.scissor[1]}));

  EXPECT_EQ(gl.IsEnabled(GL_VERTEX_ARRAY) != 0, c.vertexArray);
  EXPECT_EQ(gl.IsEnabled(GL_NORMAL_ARRAY) != 0, c.normalArray);
  EXPECT_EQ(gl.IsEnabled(GL_COLOR_ARRAY) != 0, c.colorArray);
  EXPECT_EQ(GLuint(integer(GL_ARRAY_BUFFER_BINDING)), c.arrayBuffer);
  EXPECT_EQ(GLuint(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING)), c.elementArrayBuffer);
  EXPECT_EQ(GLenum(integer(GL_BLEND_SRC)), c.blendSrc);
  EXPECT_EQ(GLenum(integer(GL_BLEND_DST)), c.blendDst);
  EXPECT_EQ(GLenum(integer(GL_DEPTH_FUNC)), c.depthFunc);
  EXPECT_EQ(GLenum(integer(GL_FRONT_FACE)), c.frontFace);

  GLfloat colour[4];
  gl.GetFloatv(GL_COLOR_CLEAR_VALUE, colour);
  EXPECT_EQ(std::vector<float>(colour, colour + 4),
            std::vector<float>(c.clearColor, c.clearColor + 4));
  GLfloat width = 0;
  gl.GetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, c.lineWidth);
  GLboolean mask = 0;
  gl.GetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  EXPECT_EQ(mask != 0, c.depthMask);
}

class StateCacheRealTest : public grtest::RealContextTest {
protected:
  StateCacheRealTest() : RealContextTest(64, 48) {}
};

} // namespace

TEST_F(StateCacheRealTest, RandomCallsLeaveTheCacheEqualToOpenGL) {
  // The random calls and the comparison both use units 0 to 7, so fewer units would give OpenGL
  // errors, not a useful result.
  if (integer(GL_MAX_TEXTURE_UNITS) < GL1_StateCache::TEXTURE_UNITS)
    GTEST_SKIP() << "fewer than 8 texture units";
  // A fresh context matches the starting values.
  setScissorCached(0, 0, 64, 48);
  setDepthFuncCached(GL_LESS);
  expectCacheMatchesOpenGL();

  GLuint textures[6], buffers[4];
  gl.GenTextures(6, textures);
  gl.GenBuffers(4, buffers);
  // Fixed seeds make a failing run repeatable with the same standard library; the trace names the
  // seed.
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    for (int i = 0; i < 400; ++i)
      randomCall(random, textures, buffers);
    // Nothing that was sent was refused.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    expectCacheMatchesOpenGL();
  }
}
