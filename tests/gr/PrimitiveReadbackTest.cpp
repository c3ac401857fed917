/*
 * Draws one small scene twice in a real OpenGL context, once from client memory and once from
 * buffer objects, and requires identical pixels. The scene function builds its primitives anew
 * with the given usage, fills them under a lock, renders them through each pass of the shader and
 * returns the window's pixels. The test repeats this for two shaders, then checks that the picture
 * is not blank, since two blank windows would also be equal.
 */
#include "gr/RenderState.h"
#include "gr/SurfaceFormat.h"
#include "gr/Texture.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/support/RealContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

using namespace gr;

namespace {

typedef VertexFormat VF;

const int side = 48;

// A fan and an indexed list over clip space, coloured and textured, drawn
// with usage into a cleared window; returns its pixels.
std::vector<uint8_t> drawScene(GL1_Context& context, Shader& shader, int usage) {
  context.getRenderState().clipRect[0] = 0;
  context.getRenderState().clipRect[1] = 0;
  context.getRenderState().clipRect[2] = side;
  context.getRenderState().clipRect[3] = side;
  context.clear(0xFF000000, true, true, true);
  // With world and view set to the identity further down as well, the positions below are clip
  // space coordinates directly, from -1 to 1 across the window.
  context.setIdentityProjection();

  VF format;
  format.setDataFormat(VF::DT_POSITION, VF::DF_V3_32);
  format.setDataFormat(VF::DT_DIFFUSE, VF::DF_V4_8);
  format.setDataFormat(VF::DT_TEX0, VF::DF_V2_32);
  const math::float4 positions[6] = {{-0.9f, -0.9f, 0, 0}, {0.1f, -0.9f, 0, 0},
                                     {0.1f, 0.8f, 0, 0},   {-0.9f, 0.3f, 0, 0},
                                     {0.9f, 0.9f, 0, 0},   {0.95f, -0.2f, 0, 0}};
  // Colours as bytes, "V4_8" keeps the low 8 bits: 255 is stored as 0xFF.
  const math::float4 colours[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                   {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
  const math::float4 uv[6] = {{0, 0, 0, 0}, {1, 0, 0, 0},       {1, 1, 0, 0},
                              {0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}, {0.2f, 0.9f, 0, 0}};

  // The fan has no indices and the list has six, so both ways of drawing are compared.
  lang::Ptr<Primitive> fan = context.createPrimitive(Primitive::PRIM_TRIFAN, format, 4, 0, usage);
  lang::Ptr<Primitive> list = context.createPrimitive(Primitive::PRIM_TRI, format, 6, 6, usage);
  // Data goes in between lock and unlock because buffer objects receive it at the unlock; without
  // the pair the static primitives would draw what their stores held at creation.
  for (Primitive* p : {fan.get(), list.get()}) {
    p->lock(Primitive::LOCK_WRITE);
    p->setPositions(0, positions, p->getVertexCount());
    p->setDiffuseColors(0, colours, p->getVertexCount());
    p->setTexCoords(0, 0, uv, p->getVertexCount());
    p->unlock();
  }
  // Two triangles that share the edge from vertex 1 to vertex 4; vertices 0 and 3 are not used by
  // the list.
  const int indices[6] = {1, 4, 5, 2, 4, 1};
  list->lock(Primitive::LOCK_WRITE);
  list->setIndices(0, indices, 6);
  list->setIndexRangeBegin(0);
  list->unlock();
  // Scale, then the u and v offsets: (u, v) becomes (2u + 0.25, 2v + 0.5), for the fan only.
  fan->setTexCoordScaleBias(math::float4(2.f, 0.25f, 0.5f, 0.f));

  math::float4x4 identity;
  identity.setIdentity();
  shader.setMatrix(Shader::PARAM_WORLDTM, identity);
  shader.setMatrix(Shader::PARAM_VIEWTM, identity);
  // The shader is attached before its begin, and each render lies between beginPass and endPass.
  // The fan is drawn first, the list after it.
  for (Primitive* p : {fan.get(), list.get()}) {
    p->setShader(&shader);
    int passes = shader.begin();
    for (int pass = 0; pass < passes; ++pass) {
      shader.beginPass(pass);
      p->render();
      shader.endPass();
    }
    shader.end();
  }
  return grtest::readPixels(side, side);
}

// Counts colours by red, green and blue; alpha is left out of the key.
int distinctColours(const std::vector<uint8_t>& rgba) {
  std::set<uint32_t> colours;
  for (size_t i = 0; i < rgba.size(); i += 4)
    colours.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
  return int(colours.size());
}

class PrimitiveReadbackTest : public grtest::RealContextTest {
protected:
  PrimitiveReadbackTest() : RealContextTest(side, side) {}
};

} // namespace

TEST_F(PrimitiveReadbackTest, ClientMemoryAndBufferObjectsDrawTheSamePixels) {
  GL1_Context& context = real.context();

  // A 4 x 4 checker of grey levels, repeated by the texture coordinates.
  lang::Ptr<Texture> texture =
      context.createTexture(4, 4, 0, SurfaceFormat(SurfaceFormat::A8R8G8B8), 0, 0);
  uint32_t texels[16];
  // Adding the row number shifts the pattern by one texel per row: texel 0 is grey and 1 white,
  // while texel 4, the first of the next row, gives 4 + 1 = 5 and is white.
  for (int i = 0; i < 16; ++i)
    texels[i] = (i + i / 4) % 2 ? 0xFFFFFFFFu : 0xFF808080u;
  texture->uploadRect(0, 0, texels, 16, 0, 4, 4, SurfaceFormat(SurfaceFormat::A8R8G8B8), nullptr,
                      SurfaceFormat(SurfaceFormat::UNKNOWN));

  for (const char* name : {"sprite-plain", "sprite"}) {
    SCOPED_TRACE(name);
    lang::Ptr<Shader> shader = context.createShader(name, 0);
    shader->setTexture("BASEMAP", texture);
    // Each call clears the window first, so the second picture owes nothing to the first.
    std::vector<uint8_t> client = drawScene(context, *shader, Primitive::USAGE_CLIENT);
    std::vector<uint8_t> buffers = drawScene(context, *shader, Primitive::USAGE_STATIC);
    EXPECT_TRUE(client == buffers);
    // The scene is there: shaded colours, not a blank window.
    EXPECT_GT(distinctColours(client), 50);
    // The fan's first corner, at the bottom left, is red, textured or not
    // (texel white or grey).
    size_t corner = (size_t(side) * (side - 4) + 3) * 4;
    // Row 44 and column 3 give byte (48 * 44 + 3) * 4 = 8460, just inside the fan's corner at
    // (-0.9, -0.9). A grey texel of 0x80 halves the red to a little over 120, hence a bound of 100
    // and not one near 255.
    EXPECT_GT(client[corner], 100);
    EXPECT_LT(client[corner + 1], 40);
  }
}
