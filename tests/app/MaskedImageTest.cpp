#include "drawing/MaskedImage.h"

#include "SceneTest.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "gr/Image.h"
#include "gr/RenderState.h"
#include "gr/Texture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// mask.dat's sheet is mask.png (32 x 32): "plus" 16 x 16 at (0, 0) with
// pivot (8, 8), "small" 8 x 8 at (16, 0) with pivot (0, 0). The material
// images are 32 x 32; the screen 800 x 600.
class MaskedImageTest : public apptest::SceneTest {
protected:
  MaskedImageTest() : SceneTest("mask.dat") {}

  void SetUp() override {
    SceneTest::SetUp();
    material = context.createImage(fixtures.path("material.png").c_str());
    other = context.createImage(fixtures.path("layers.png").c_str());
    plus = resources.findSprite("", "plus");
    small = resources.findSprite("", "small");
    ASSERT_TRUE(plus && small);
  }

  lang::Ptr<gr::Image> material, other;
  game::Sprite* plus = nullptr;
  game::Sprite* small = nullptr;
};

void expectVertex(const math::float4& v, float x, float y, float z, float w) {
  EXPECT_NEAR(v.x, x, 1e-6f);
  EXPECT_NEAR(v.y, y, 1e-6f);
  EXPECT_FLOAT_EQ(v.z, z);
  EXPECT_FLOAT_EQ(v.w, w);
}

TEST_F(MaskedImageTest, TheShaderFollowsThePlatform) {
  struct Case {
    int platform;
    const char* shader;
  } cases[] = {{gr::Context::PLATFORM_OPENGL1, "shaders/sprite-straightalpha"},
               {gr::Context::PLATFORM_OPENGL_ES11, "shaders/sprite-straightalpha"},
               {gr::Context::PLATFORM_OPENGL_ES20, "shaders/2d-sprite-alpha-masked"},
               {gr::Context::PLATFORM_OPENGL20, "shaders/2d-sprite-alpha-masked"},
               {gr::Context::PLATFORM_SOFTWARE, nullptr}};
  for (const Case& c : cases) {
    context.platform = c.platform;
    context.shadersMade.clear();
    lang::Ptr<MaskedImage> drawer = new MaskedImage(&context);
    if (c.shader)
      EXPECT_EQ(context.shadersMade, std::vector<std::string>{c.shader});
    else
      EXPECT_TRUE(context.shadersMade.empty());
  }
  // Without a shader the queue still empties and nothing is drawn.
  lang::Ptr<MaskedImage> drawer = new MaskedImage(&context);
  context.events.clear();
  drawer->add(*small, 10, 10, material);
  drawer->flush();
  EXPECT_TRUE(drawer->positions().size() == 0 && context.events.empty());
}

TEST_F(MaskedImageTest, VerticesOfATurnedObjectUnderTheCamera) {
  lang::Ptr<MaskedImage> drawer = new MaskedImage(&context);
  gr::RenderState& rs = context.getRenderState();
  // As the scene draws an object: camera translation and the sprite's pivot.
  rs.translationX = -20;
  rs.translationY = 10;
  rs.pivotX = 8;
  rs.pivotY = 8;
  drawer->add(*plus, 100, 50, material);
  ASSERT_EQ(drawer->positions().size(), 6);
  // Top-left, top-right, bottom-left, bottom-left, top-right, bottom-right.
  const float X[6] = {72, 88, 72, 72, 88, 88}, Y[6] = {52, 52, 68, 68, 52, 68};
  const float U[6] = {92, 108, 92, 92, 108, 108}, V[6] = {42, 42, 58, 58, 42, 58};
  const float MU[6] = {0, 0.5f, 0, 0, 0.5f, 0.5f}, MV[6] = {0, 0, 0.5f, 0.5f, 0, 0.5f};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    expectVertex(drawer->positions()[i], X[i] / 400.f - 1.f, 1.f - Y[i] / 300.f, 0.001f, 1.f);
    expectVertex(drawer->imageCoords()[i], U[i] / 32.f, V[i] / 32.f, 0, 0);
    expectVertex(drawer->maskCoords()[i], MU[i], MV[i], 0, 0);
  }
  EXPECT_EQ(drawer->image(), material.get());
  EXPECT_EQ(drawer->maskImage(), plus->sheet()->image());

  // A quarter turn about the pivot: (a, b) becomes (-b, a), the top-left
  // corner (-8, -8) lands at (8, -8).
  rs.angle = float(M_PI / 2);
  rs.m00 = 0, rs.m01 = 1, rs.m10 = -1, rs.m11 = 0;
  drawer->add(*plus, 100, 50, material);
  ASSERT_EQ(drawer->positions().size(), 12);
  expectVertex(drawer->positions()[6], 88.f / 400.f - 1.f, 1.f - 52.f / 300.f, 0.001f, 1.f);
  expectVertex(drawer->imageCoords()[6], 108.f / 32.f, 42.f / 32.f, 0, 0);
  expectVertex(drawer->maskCoords()[6], 0, 0, 0, 0);
}

TEST_F(MaskedImageTest, ObjectsOffTheScreenAreCulled) {
  struct Case {
    float x, y;
    bool drawn;
  } cases[] = {
      {799, 0, true},   {800, 0, false}, // the left edge at x = 1 is off the screen
      {-8, 0, true},    {-9, 0, false},  // the right edge at x = -1 is on it
      {0, 600, true},   {0, 601, false}, // the top edge at y = -1 is on it
      {0, -7, true},    {0, -8, false},  // the bottom edge at y = 1 is off it
      {396, 296, true},
  };
  lang::Ptr<MaskedImage> drawer = new MaskedImage(&context);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    int before = drawer->positions().size();
    drawer->add(*small, c.x, c.y, c.drawn ? material : other);
    EXPECT_EQ(drawer->positions().size(), before + (c.drawn ? 6 : 0));
    EXPECT_EQ(drawer->image(), material.get()) << "a culled object changed the image";
  }
  // With a 32-wide image the material repeats: u 0.5 at x 16, 1.5 at x 48.
  drawer->flush();
  drawer->add(*small, 16, 0, material);
  drawer->add(*small, 48, 0, material);
  EXPECT_FLOAT_EQ(drawer->imageCoords()[0].x, 0.5f);
  EXPECT_FLOAT_EQ(drawer->imageCoords()[6].x, 1.5f);
}

TEST_F(MaskedImageTest, OneFlushDrawsEveryObjectWithTheLastImage) {
  lang::Ptr<MaskedImage> drawer = new MaskedImage(&context);
  apptest::RecordingShader* shader = context.lastShader;
  shader->passes = 2;
  context.events.clear();
  drawer->flush();
  EXPECT_TRUE(context.events.empty()) << "an empty flush does something";

  context.getRenderState().alphaFactor = 0.25f;
  drawer->add(*small, 10, 20, other);
  drawer->add(*plus, 300, 200, material);
  lang::Array<math::float4> positions = drawer->positions(), image = drawer->imageCoords(),
                            mask = drawer->maskCoords();
  drawer->flush();
  EXPECT_EQ(context.events,
            (apptest::Events{"shader setTexture BASEMAP", "shader setTexture BASEMAP1",
                             "shader setFloat ALPHA_FACTOR 0.25", "shader setMatrix PROJTM",
                             "shader begin", "identityProjection", "setShader",
                             "shader setMatrix WORLDTM identity",
                             "shader setMatrix VIEWTM identity", "shader beginPass 0", "render",
                             "shader endPass", "shader beginPass 1", "render", "shader endPass",
                             "shader end", "shader setTexture BASEMAP null",
                             "shader setTexture BASEMAP1 null"}));
  EXPECT_EQ(shader->boundAtBegin[0], material->getTexture());
  EXPECT_EQ(shader->boundAtBegin[1], plus->sheet()->image()->getTexture());

  // The primitive holds the two objects' twelve vertices, positions as
  // x, y, z and both texture layers as u, v.
  apptest::RecordingPrimitive* primitive = context.primitive;
  ASSERT_TRUE(primitive);
  EXPECT_EQ(primitive->getPrimitiveType(), gr::Primitive::PRIM_TRI);
  EXPECT_EQ(primitive->getVertexRangeBegin(), 0);
  EXPECT_EQ(primitive->getVertexRangeEnd(), 12);
  math::float4 got[12];
  primitive->getPositions(0, got, 12);
  for (int i = 0; i < 12; ++i)
    expectVertex(got[i], positions[i].x, positions[i].y, 0.001f, 0.f);
  for (int layer = 0; layer < 2; ++layer) {
    primitive->getTexCoords(0, layer, got, 12);
    const lang::Array<math::float4>& want = layer == 0 ? image : mask;
    for (int i = 0; i < 12; ++i)
      expectVertex(got[i], want[i].x, want[i].y, 0, 0);
  }
  EXPECT_EQ(drawer->positions().size(), 0);
  EXPECT_EQ(drawer->image(), nullptr);
  EXPECT_GE(positions.capacity(), 12) << "the streams keep their room";
}

} // namespace
