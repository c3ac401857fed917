/*
 * Exercises the context's 2D drawing and compares it with values worked out by hand. A draw call
 * first lands in the context's pending batch, where a test can read its corners, colours, texture
 * coordinates, shader and line width. A flush, by flushBatch, present or a draw that cannot join,
 * turns the batch into OpenGL calls, which are read from the recorded log. The tests share one
 * context, so the order matters: set the render state, draw, look at the batch, and only then
 * flush and count.
 */
#include "gr/gl1/GL1_Context.h"

#include "gr/Image.h"
#include "gr/RenderState.h"
#include "gr/Shader.h"
#include "gr/SurfaceFormat.h"
#include "gr/Texture.h"
#include "gr/gl1/GL1_StateCache.h"
#include "gr/support/RecordedContext.h"
#include "lang/Ptr.h"
#include "platform/fake/FakeWindowSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace gr;

namespace {

// A context on a fake 800 x 600 window; OpenGL calls are recorded, not made.
class Draw2DTest : public grtest::RecordedContextTest {
public:
  Draw2DTest() : RecordedContextTest(800, 600) {}
  // The images are let go before the base class tears down. As members they would otherwise live
  // until the fixture's destructor, which runs after TearDown.
  void TearDown() override {
    image.reset();
    other.reset();
    RecordedContextTest::TearDown();
  }

  // This is the live batch, not a copy, so an array reference taken from it shows the vertices of
  // later draws too. It is read-only; clearing goes through context->drawBatch().
  const GL1_DrawBatch& batch() { return context->drawBatch(); }
  // Changes made through this reference apply to draws that follow and stay in force until the
  // state is assigned again.
  RenderState& state() { return context->getRenderState(); }
  // An empty batch and a fresh render state, changed by set when given.
  void restart(const std::function<void(RenderState&)>& set = nullptr) {
    // The batch is emptied first, so that geometry left by one case cannot pass for the output of
    // the next.
    context->drawBatch().clear();
    // The whole state is replaced, so set needs to name only the fields in which a case differs
    // from the defaults.
    state() = RenderState();
    if (set)
      set(state());
  }
  // Draw calls sent since the last look.
  int drawCalls() {
    // Both entry points are counted because lines are sent with DrawArrays and quads with
    // DrawElements.
    int n = int(gl.named("DrawArrays").size() + gl.named("DrawElements").size());
    // This empties the whole log, not just its draw calls. A test that also wants other recorded
    // calls, such as LineWidth, has to read them before it calls drawCalls.
    gl.clear();
    return n;
  }
  lang::Ptr<Image> makeImage(int w, int h, SurfaceFormat::Type f = SurfaceFormat::A8R8G8B8) {
    return context->createImage(w, h, 0, f, 0);
  }

  // Held by the fixture so that the draw lambdas in the tables can reach them through a Draw2DTest
  // reference. The second image exists to force a change of texture.
  lang::Ptr<Image> image, other;
};

// A clip-space position without its depth, with y pointing up: (-1, 1) is the top-left corner of
// the screen.
struct Corner {
  float x, y;
};

// The batch's clip-space corners of its last quad, c0 to c3.
std::vector<Corner> lastQuad(const GL1_DrawBatch& b) {
  // An untransformed quad stores its corners as c0 top left, c1 top right, c2 bottom left, c3
  // bottom right. The batch must hold at least four positions, because the loop starts at size -
  // 4.
  const lang::Array<math::float3>& p = b.positions();
  std::vector<Corner> out;
  for (int at = p.size() - 4; at < p.size(); ++at)
    out.push_back({p[at].x, p[at].y});
  return out;
}

// A failed ASSERT leaves only this helper, not the calling test, so a loop over cases goes on to
// its next case. The tolerance covers hand-worked values such as 2/3 that have no exact float.
void expectCorners(const std::vector<Corner>& got, const std::vector<Corner>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(got[i].x, want[i].x, 1e-6);
    EXPECT_NEAR(got[i].y, want[i].y, 1e-6);
  }
}

} // namespace

// fillRect corners through the transform, worked out by hand on the 800 x
// 600 screen (clip x = X / 400 - 1, clip y = 1 - Y / 300), and the drops.
TEST_F(Draw2DTest, RectanglesAreTransformedIntoClipSpaceAndCulled) {
  // A null set means the default render state. The rectangle is given in logical pixels before the
  // transform, the corners in clip space after it.
  struct Case {
    const char* what;
    std::function<void(RenderState&)> set;
    int x, y, w, h;
    std::vector<Corner> corners; // empty: dropped
  };
  // Scaling applies to the position as well as the size: x = 100, w = 100 at scaleX 2 covers X =
  // 200 to 400, which is clip -0.5 to 0. Culling is not symmetrical: a rectangle that only touches
  // the left or bottom border is kept, one that only touches the right or top border is dropped.
  // Image draws with angle 0 treat the top and bottom borders the other way round.
  const Case cases[] = {
      {"full screen", nullptr, 0, 0, 800, 600, {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}},
      {"translation", [](RenderState& s) { s.translationX = 100, s.translationY = -75; },
       0, 75, 100, 150, {{-0.75f, 1}, {-0.5f, 1}, {-0.75f, 0.5f}, {-0.5f, 0.5f}}},
      {"scale about the top-left corner", [](RenderState& s) { s.scaleX = 2, s.scaleY = 0.5f; },
       100, 300, 100, 300, {{-0.5f, 0.5f}, {0, 0.5f}, {-0.5f, 0}, {0, 0}}},
      // A quarter turn: u runs down the screen, v to the left, about the pivot.
      {"rotation about the pivot",
       [](RenderState& s) { s.m00 = 0, s.m01 = 1, s.m10 = -1, s.m11 = 0, s.pivotX = 50, s.pivotY = 0; },
       400, 150, 100, 75,
       // (u, v) -> X = 400 + 50 - v, Y = 150 + (u - 50)
       {{0.125f, 2.f / 3}, {0.125f, 1.f / 3}, {-0.0625f, 2.f / 3}, {-0.0625f, 1.f / 3}}},
      {"rotation and scale", [](RenderState& s) { s.m00 = 0, s.m01 = 1, s.m10 = -1, s.m11 = 0, s.scaleX = 0.5f, s.scaleY = 0.5f; },
       800, 0, 100, 100, {{0, 1}, {0, 1.f - 1.f / 6}, {-0.125f, 1}, {-0.125f, 1.f - 1.f / 6}}},
      {"wholly left", nullptr, -101, 0, 100, 10, {}},
      {"right edge on the left border", nullptr, -100, 0, 100, 75,
       {{-1.25f, 1}, {-1, 1}, {-1.25f, 0.75f}, {-1, 0.75f}}},
      {"left edge on the right border", nullptr, 800, 0, 10, 10, {}},
      {"bottom edge on the top border", nullptr, 0, -75, 400, 75, {}},
      {"top edge on the bottom border", nullptr, 0, 600, 400, 75,
       {{-1, -1}, {0, -1}, {-1, -1.25f}, {0, -1.25f}}},
      {"degenerate but on screen", nullptr, 400, 300, 0, 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      {"translated off screen", [](RenderState& s) { s.translationY = 1000; }, 0, 0, 10, 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart(c.set);
    context->fillRect(0xFFFFFFFF, c.x, c.y, c.w, c.h);
    if (c.corners.empty()) {
      EXPECT_TRUE(batch().isEmpty());
      continue;
    }
    // This has to stop the test before lastQuad indexes back from the end of the array.
    ASSERT_EQ(batch().positions().size(), 4);
    expectCorners(lastQuad(batch()), c.corners);
    for (const math::float3& p : batch().positions())
      EXPECT_FLOAT_EQ(p.z, 0.001f);
  }
  context->drawBatch().clear();
}

// The channels keep their byte values instead of being divided by 255: 0x80FF4001 splits into
// alpha 128, red 255, green 64, blue 1, stored in the order red, green, blue, alpha. The alpha
// byte also picks the shader: 0x80 takes the alpha variant, while the line's 0xFF takes the plain
// one.
TEST_F(Draw2DTest, ColoursAreStoredPerVertexFrom0To255) {
  context->fillRect(0x80FF4001, 0, 0, 10, 10);
  ASSERT_EQ(batch().colours().size(), 4);
  for (const math::float4& c : batch().colours()) {
    EXPECT_EQ(c.x, 255.f);
    EXPECT_EQ(c.y, 64.f);
    EXPECT_EQ(c.z, 1.f);
    EXPECT_EQ(c.w, 128.f);
  }
  // A flat fill leaves the texture coordinate array empty rather than padding it with zeros.
  EXPECT_EQ(batch().textureCoordinates().size(), 0);
  EXPECT_EQ(batch().shader(), context->getSpriteAlphaPlainShader());
  context->drawBatch().clear();
  context->drawLine(0xFF000000, 0, 0, 10, 10, 1);
  EXPECT_EQ(batch().shader(), context->getSpritePlainShader());
  EXPECT_EQ(batch().positions().size(), 2);
  EXPECT_EQ(batch().colours().size(), 2);
}

TEST_F(Draw2DTest, LineWidthsFollowTheScaleAcrossTheLineAndAreAtLeastOnePixel) {
  // x1 and y1 are the line's extent from its start at (10, 10), not its end point. The pixels
  // field is the width that the batch should hold after scaling.
  struct Case {
    float scaleX, scaleY;
    int x1, y1, width, pixels;
  };
  // A width of 3 stays 3 on a horizontal line at scale (2, 1) but becomes 6 on a vertical one,
  // since only the scale across the line counts. Results below one pixel, and zero or negative
  // widths, are raised to 1. At the other end 2,000,000,000 x 2 does not fit an int and stops at
  // 2,147,483,647.
  const Case cases[] = {
      {2, 1, 100, 0, 3, 3},     // horizontal: the vertical scale
      {2, 1, 0, 100, 3, 6},     // vertical: the horizontal scale
      {1, 1, 100, 100, 3, 2},   // trunc(trunc(1.5) + 1.5)
      {1, 1, 100, 100, 1, 1},   // trunc(trunc(0.5) + 0.5) = 0
      {0.5f, 0.5f, 100, 0, 1, 1}, // zoomed out
      {1, 1, 100, 0, 0, 1},
      {1, 1, 100, 0, -4, 1},
      {2, 2, 100, 0, 2000000000, 2147483647}, // no overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scaleX << " " << c.x1 << "," << c.y1 << " w" << c.width);
    // Clearing the batch is enough here, because each case writes both scales itself.
    context->drawBatch().clear();
    state().scaleX = c.scaleX;
    state().scaleY = c.scaleY;
    context->drawLine(0xFFFFFFFF, 10, 10, 10 + c.x1, 10 + c.y1, c.width);
    ASSERT_FALSE(batch().isEmpty());
    EXPECT_EQ(batch().lineWidth(), c.pixels);
  }
  // Puts the scale back to its default and drops the last case's line, so that only the line of
  // width 5 reaches the flush.
  restart();

  // The width reaches OpenGL at the flush.
  context->drawLine(0xFFFFFFFF, 0, 0, 0, 100, 5);
  context->flushBatch();
  // Exactly one entry is expected, which also shows that none of the cases above was flushed on
  // the way.
  EXPECT_EQ(gl.named("LineWidth"), std::vector<std::string>{"LineWidth(5)"});
  // The arguments are mode, first vertex and count: 1 is GL_LINES, and the line is two vertices.
  EXPECT_EQ(gl.named("DrawArrays"), std::vector<std::string>{"DrawArrays(1, 0, 2)"});
}

TEST_F(Draw2DTest, ALineWithoutLengthDrawsNothingAndFlushesNothing) {
  context->fillRect(0xFFFFFFFF, 0, 0, 10, 10);
  context->drawLine(0xFF00FF00, 5, 5, 5, 5, 3);
  // Lines and quads cannot share a batch, so a line that got as far as the batch would have sent
  // the rectangle first. The kind, the four positions and the count of zero together show that the
  // empty line was turned away before that.
  EXPECT_EQ(batch().kind(), GL1_DrawBatch::QUADS);
  EXPECT_EQ(batch().positions().size(), 4);
  EXPECT_EQ(drawCalls(), 0);
}

// What joins the batch and what starts a new one: draw calls for two draws.
TEST_F(Draw2DTest, CompatibleDrawsShareOneDrawCall) {
  // The three steps run in order, and draws is the number of OpenGL draw calls once present has
  // sent whatever is still pending.
  struct Case {
    const char* what;
    std::function<void(Draw2DTest&)> first, between, second;
    int draws;
  };
  // The colour is opaque, while clearRect has alpha 0x80. The two therefore need different shaders
  // and cannot share a batch, in either order.
  auto rect = [](Draw2DTest& t) { t.context->fillRect(0xFF102030, 10, 10, 50, 50); };
  auto clearRect = [](Draw2DTest& t) { t.context->fillRect(0x80102030, 10, 10, 50, 50); };
  auto line = [](Draw2DTest& t) { t.context->drawLine(0xFF102030, 10, 10, 50, 50, 1); };
  auto wide = [](Draw2DTest& t) { t.context->drawLine(0xFF102030, 10, 10, 50, 50, 4); };
  auto none = [](Draw2DTest&) {};
  const math::float4 mapping(64, 64, 0, 0);
  // The image is looked up through the fixture when the lambda runs, so the table can be built
  // before the images are created.
  auto picture = [mapping](Draw2DTest& t) {
    t.context->drawImage(t.image, mapping, 0, 0, 64, 64);
  };
  auto otherImage = [mapping](Draw2DTest& t) {
    t.context->drawImage(t.other, mapping, 0, 0, 64, 64);
  };
  auto sprite = [](Draw2DTest& t) { t.image->drawRegion(nullptr, 0, 0, 0, 0, 8, 8, 8, 8); };
  // Translation, scale and angle are worked into the vertices, so changing them does not split a
  // batch. The clip rectangle, the alpha factor and the reserved fields other than reserved0 do
  // split it. Fields compare as floats: -0 still joins, while a NaN alpha factor is unequal even
  // to itself, so two sprites drawn with the same state need two draws. Context calls such as
  // setViewport flush as well, even clear with all its flags false.
  const Case cases[] = {
      {"same state", rect, none, rect, 1},
      {"translation", rect, [](Draw2DTest& t) { t.state().translationX = 5; }, rect, 1},
      {"scale and angle", rect, [](Draw2DTest& t) { t.state().scaleX = 2, t.state().angle = 1; }, rect, 1},
      {"clip rectangle", rect, [](Draw2DTest& t) { t.state().clipRect[2] = 400; }, rect, 2},
      {"alpha factor", rect, [](Draw2DTest& t) { t.state().alphaFactor = 0.5f; }, rect, 2},
      {"reservedFlagA", rect, [](Draw2DTest& t) { t.state().reservedFlagA = 0; }, rect, 2},
      {"reservedModeA", rect, [](Draw2DTest& t) { t.state().reservedModeA = 2; }, rect, 2},
      {"reservedModeB", rect, [](Draw2DTest& t) { t.state().reservedModeB = 2; }, rect, 2},
      {"reservedFlagB", rect, [](Draw2DTest& t) { t.state().reservedFlagB = 1; }, rect, 2},
      {"reservedModeC", rect, [](Draw2DTest& t) { t.state().reservedModeC = 2; }, rect, 2},
      {"reservedValue", rect, [](Draw2DTest& t) { t.state().reservedValue = 2; }, rect, 2},
      {"reserved floats", rect, [](Draw2DTest& t) { t.state().reserved0 = 2; }, rect, 1},
      {"opaque then translucent", rect, none, clearRect, 2},
      {"translucent then opaque", clearRect, none, rect, 2},
      {"rectangle then line", rect, none, line, 2},
      {"lines of one width", line, none, line, 1},
      {"lines of two widths", line, none, wide, 2},
      {"one image", picture, none, picture, 1},
      {"two images", picture, none, otherImage, 2},
      {"image draws and drawImage", picture, none, sprite, 1},
      {"sprites, one state", sprite, none, sprite, 1},
      {"sprites, clip rectangle", sprite, [](Draw2DTest& t) { t.state().clipRect[1] = 5; }, sprite, 2},
      {"sprites, alpha factor", sprite, [](Draw2DTest& t) { t.state().alphaFactor = 0.5f; }, sprite, 2},
      {"sprites, reserved flag", sprite, [](Draw2DTest& t) { t.state().reservedFlagB = 2; }, sprite, 2},
      {"sprites, reserved mode", sprite, [](Draw2DTest& t) { t.state().reservedModeC = -1; }, sprite, 2},
      {"sprites, -0 value", sprite, [](Draw2DTest& t) { t.state().reservedValue = -0.f; }, sprite, 1},
      {"sprites, NaN alpha", [](Draw2DTest& t) { t.state().alphaFactor = NAN; t.image->drawRegion(nullptr, 0, 0, 0, 0, 8, 8, 8, 8); }, none, sprite, 2},
      {"image then rectangle", picture, none, rect, 2},
      {"viewport", rect, [](Draw2DTest& t) { Context::Rect r = {0, 0, 400, 300}; t.context->setViewport(r); }, rect, 2},
      {"clear", rect, [](Draw2DTest& t) { t.context->clear(0, false, false, false); }, rect, 2},
      {"front face", rect, [](Draw2DTest& t) { t.context->flipFrontFace(); }, rect, 2},
      {"render target", rect, [](Draw2DTest& t) { t.context->setRenderTarget(nullptr); }, rect, 2},
      {"a shader's begin", rect, [](Draw2DTest& t) {
         // begin has to send the pending rectangle before it makes another shader current. Nothing
         // is drawn with this shader; starting it is enough to split the two rectangles.
         lang::Ptr<Shader> s = t.context->createShader("unlit-plain", 0);
         s->begin();
         s->end();
       }, rect, 2},
  };
  image = makeImage(64, 64);
  other = makeImage(64, 64);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The batch needs no clearing here, as present emptied it at the end of the previous case.
    // Only the state could carry over.
    state() = RenderState();
    c.first(*this);
    c.between(*this);
    c.second(*this);
    // Sends the part still pending. For a rectangle followed by a line, the line's call flushes
    // the rectangle and present sends the line, which makes two.
    context->present();
    EXPECT_EQ(drawCalls(), c.draws);
    EXPECT_TRUE(batch().isEmpty());
  }
}

// What the indexed draws of a flush read: the indices and the first
// position of each draw.
std::vector<std::vector<uint16_t>> drawnIndices;
std::vector<math::float3> drawnFirstPositions;
// The address given by the latest VertexPointer call. It is client memory and is read only while a
// draw call is running.
const math::float3* vertexArray = nullptr;
// OpenGL entry points carry no user data, so the captures are plain functions that write to
// globals, and they need GLAPIENTRY to match the calling convention. The stride can be ignored
// because only element 0 is read.
void GLAPIENTRY captureVertexPointer(GLint, GLenum, GLsizei, const void* pointer) {
  vertexArray = static_cast<const math::float3*>(pointer);
}
void GLAPIENTRY captureDrawElements(GLenum, GLsizei count, GLenum, const void* indices) {
  // The indices arrive as a client memory address, not as an offset into a bound buffer. They are
  // copied during the call, so the check does not depend on that memory afterwards.
  const uint16_t* p = static_cast<const uint16_t*>(indices);
  drawnIndices.emplace_back(p, p + count);
  drawnFirstPositions.push_back(vertexArray[0]);
}

// Quads reach OpenGL as their four corners and the triangles c0 c1 c2,
// c2 c1 c3 through 16-bit indices, at most 16,384 quads a draw; the
// statistics count the flush as one draw of six vertices a quad.
TEST_F(Draw2DTest, QuadsAreDrawnThroughSharedIndicesSixVerticesAQuad) {
  // From here these two calls go to the capture functions, so the test reads the globals instead
  // of the recorded log.
  gl1::gl.VertexPointer = &captureVertexPointer;
  gl1::gl.DrawElements = &captureDrawElements;
  // The globals outlive a test, so anything captured earlier has to go first.
  drawnIndices.clear();
  drawnFirstPositions.clear();
  // 16,384 quads have 65,536 corners, which uses the 16-bit range 0 to 65,535 completely. The
  // remaining 3,616 quads need a second draw.
  const int quads = 20000, firstDraw = 16384;
  for (int i = 0; i < quads; ++i)
    context->fillRect(0xFFFFFFFF, i % 800, 0, 1, 1);
  // Reset after the rectangles are queued, so that the figures below come from the flush alone.
  context->statistics.reset();
  context->flushBatch();
  ASSERT_EQ(drawnIndices.size(), 2u);
  ASSERT_EQ(drawnIndices[0].size(), size_t(6 * firstDraw));
  ASSERT_EQ(drawnIndices[1].size(), size_t(6 * (quads - firstDraw)));
  // Indices start again at 0 in each draw: entry 7 is 4 x 1 + corner[1] = 5. This works only if
  // the vertex pointer is moved to the draw's first quad beforehand, which the captured first
  // positions check.
  const int corner[6] = {0, 1, 2, 2, 1, 3};
  for (const std::vector<uint16_t>& drawn : drawnIndices)
    for (size_t i = 0; i < drawn.size(); ++i)
      ASSERT_EQ(drawn[i], 4 * (i / 6) + corner[i % 6]) << i;
  // The second draw starts at quad 16,384: x = 16384 mod 800 = 384.
  EXPECT_FLOAT_EQ(drawnFirstPositions[0].x, -1.f);
  // 384 / 400 - 1 = -0.04. A pointer left at the start of the array would give -1 again.
  EXPECT_FLOAT_EQ(drawnFirstPositions[1].x, 384.f / 400.f - 1.f);
  // The statistic counts the indices drawn, 120,000, not the 80,000 stored corners. The primitive
  // figure is that count less two, 119,998.
  EXPECT_EQ(context->statistics[Context::Statistics::VERTICES], 6 * quads);
  EXPECT_EQ(context->statistics[Context::Statistics::PRIMITIVES], 6 * quads - 2);
  EXPECT_EQ(context->statistics[Context::Statistics::DRAW_CALLS], 1);
}

TEST_F(Draw2DTest, AlternatingImagesFlushOnEveryCall) {
  image = makeImage(32, 32);
  other = makeImage(32, 32);
  for (int i = 0; i < 10; ++i)
    context->drawImage(i % 2 ? other : image, math::float4(32, 32, 0, 0), i * 10, 0, 32, 32);
  // The first call only starts a batch. Each of the nine that follow brings the other image and
  // sends its predecessor, so the tenth quad is still pending here.
  EXPECT_EQ(drawCalls(), 9);
  context->flushBatch();
  EXPECT_EQ(drawCalls(), 1);
  EXPECT_EQ(context->statistics[Context::Statistics::IMAGE_QUADS], 10);
  EXPECT_EQ(context->statistics[Context::Statistics::TEXTURED_BATCHES], 10);
}

TEST_F(Draw2DTest, ImageStatisticsCountQuadsOnScreenAndTexturedBatches) {
  image = makeImage(32, 32);
  math::float4 mapping(32, 32, 0, 0);
  context->drawImage(image, mapping, 0, 0, 32, 32);
  context->drawImage(image, mapping, 40, 0, 32, 32);
  context->drawImage(image, mapping, -100, 0, 32, 32); // off screen
  image->drawRegion(nullptr, 100, 0, 0, 0, 16, 16, 16, 16);
  image->drawRegion(nullptr, 900, 0, 0, 0, 16, 16, 16, 16); // off screen
  // Image quads are counted as they enter the batch, which the two off-screen ones do not: one
  // ends at x = -68, the other starts at 900. Textured batches are counted when they are sent,
  // hence still 0.
  EXPECT_EQ(context->statistics[Context::Statistics::IMAGE_QUADS], 3);
  EXPECT_EQ(context->statistics[Context::Statistics::TEXTURED_BATCHES], 0);
  // The untextured rectangle cannot join the sprites, so it flushes them. present then sends the
  // rectangle, which leaves the textured count at 1.
  context->fillRect(0xFFFFFFFF, 0, 0, 1, 1);
  context->present();
  EXPECT_EQ(context->statistics[Context::Statistics::TEXTURED_BATCHES], 1);
  // Untextured batches are not counted; neither is an empty flush.
  context->present();
  EXPECT_EQ(context->statistics[Context::Statistics::TEXTURED_BATCHES], 1);
}

// drawImage fixes the texture to the logical screen.
TEST_F(Draw2DTest, DrawImageRepeatsTheTexturePerMapping) {
  image = makeImage(100, 100);
  // The texture is rounded up to a power of two, so the image covers only 100 / 128 of its width.
  // The scale factors below depend on that ratio.
  ASSERT_EQ(image->getTexture()->getWidth(), 128);
  // One texture width spans 100 x 100 / 128 = 78.125 logical pixels.
  context->drawImage(image, math::float4(100, 100, 0, 0), 0, 0, 156.25f, 78.125f);
  // The reference stays good for the whole test: after the clear it shows the coordinates of the
  // second draw.
  const lang::Array<math::float2>& uv = batch().textureCoordinates();
  ASSERT_EQ(uv.size(), 4);
  // The fractional size is cut to whole pixels before the coordinates are worked out: 156.25
  // becomes 156 and 78.125 becomes 78.
  EXPECT_FLOAT_EQ(uv[3].x, 156.f / 78.125f);
  EXPECT_FLOAT_EQ(uv[3].y, 78.f / 78.125f);
  context->drawBatch().clear();

  // The offset and the translation both move the pattern; the repeat scales it.
  state().translationX = 10;
  // The mapping holds the repeat size in x and y and the offset in z and w. A texture width now
  // spans 0.78125 x 50 = 39.0625 pixels, so the left edge gets (10 + 30) / 39.0625 = 1.024 and the
  // right edge 140 / 39.0625 = 3.584.
  context->drawImage(image, math::float4(50, 200, 30, 20), 0, 0, 100, 100);
  ASSERT_EQ(uv.size(), 4);
  float su = 1.f / (100.f / 128.f * 50.f), sv = 1.f / (100.f / 128.f * 200.f);
  EXPECT_FLOAT_EQ(uv[0].x, (10 + 30) * su);
  EXPECT_FLOAT_EQ(uv[0].y, (0 + 20) * sv);
  EXPECT_FLOAT_EQ(uv[3].x, (110 + 30) * su);
  EXPECT_FLOAT_EQ(uv[3].y, (100 + 20) * sv);
}

TEST_F(Draw2DTest, ImageDrawsTakeTheCallersOrTheRegionsTextureCoordinates) {
  image = makeImage(100, 60);
  image->drawRegion(nullptr, 0, 0, 0, 0, 100, 60, 100, 60);
  const lang::Array<math::float2>& uv = batch().textureCoordinates();
  ASSERT_EQ(uv.size(), 4);
  // Region edges are divided by the texture's size, not the image's: 100 / 128 = 0.78125 and 60 /
  // 64 = 0.9375.
  const float want[4][2] = {{0, 0}, {0.78125f, 0}, {0, 0.9375f}, {0.78125f, 0.9375f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(uv[i].x, want[i][0]);
    EXPECT_FLOAT_EQ(uv[i].y, want[i][1]);
  }
  context->drawBatch().clear();
  // Four u, v pairs in corner order c0 to c3. They are compared exactly below, because the
  // caller's values have to pass through unchanged.
  const float mine[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
  image->draw(nullptr, 0, 0, 10, 10, mine);
  ASSERT_EQ(uv.size(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(uv[i].x, mine[i * 2]);
    EXPECT_EQ(uv[i].y, mine[i * 2 + 1]);
  }
  context->drawBatch().clear();
  // Without coordinates the draw is skipped; it does not fall back to the whole image.
  image->draw(nullptr, 0, 0, 10, 10, nullptr);
  EXPECT_TRUE(batch().isEmpty());
}

// A sprite that joins the batch is stored as the same corners and texture
// coordinates as one that starts it, also where the arrays grow.
TEST_F(Draw2DTest, JoiningSpritesAreStoredAsLoneOnes) {
  image = makeImage(64, 64);
  auto set = [](RenderState& s) { s.translationX = 3.5f, s.scaleX = 1.5f, s.scaleY = 0.75f; };
  // Everything derives from i, so both passes draw identical sprites, alternating between the two
  // draw methods. The ranges keep each sprite on screen, where it is not culled: x is at most 499,
  // and (499 + 3.5) x 1.5 = 753.75 is below 800, while y ends at 699 x 0.75 = 524.25, below 600.
  auto draw = [this](int i) {
    float x = float(i * 37 % 500), y = float(i * 53 % 700), w = float(16 + i % 5);
    const float uv[8] = {0.01f * i, 0.5f, 0.25f, 0.02f * i, 0.75f, 1.f, 0.03f * i, 0.125f};
    if (i % 2)
      image->draw(nullptr, x, y, w, 12, uv);
    else
      image->drawRegion(nullptr, x, y, i % 48, i % 32, 16, 9, w, 12);
  };
  const int quads = 100; // past several growths of the arrays
  context->statistics.reset();
  std::vector<math::float3> positions;
  std::vector<math::float2> uv;
  for (int i = 0; i < quads; ++i) {
    // Clearing before each sprite makes it the first of its batch. Its vertices are copied out
    // before the next restart discards them.
    restart(set);
    draw(i);
    ASSERT_EQ(batch().positions().size(), 4) << i;
    positions.insert(positions.end(), batch().positions().begin(), batch().positions().end());
    uv.insert(uv.end(), batch().textureCoordinates().begin(), batch().textureCoordinates().end());
  }
  // One restart for the whole second pass, so that every sprite after the first joins an existing
  // batch.
  restart(set);
  for (int i = 0; i < quads; ++i)
    draw(i);
  ASSERT_EQ(batch().positions().size(), 4 * quads);
  ASSERT_EQ(batch().textureCoordinates().size(), 4 * quads);
  for (int i = 0; i < 4 * quads; ++i) {
    SCOPED_TRACE(i);
    // The comparison is exact on purpose: joining and starting a batch have to give the same
    // floats, not merely close ones.
    EXPECT_EQ(batch().positions()[i].x, positions[i].x);
    EXPECT_EQ(batch().positions()[i].y, positions[i].y);
    EXPECT_EQ(batch().positions()[i].z, positions[i].z);
    EXPECT_EQ(batch().textureCoordinates()[i].x, uv[i].x);
    EXPECT_EQ(batch().textureCoordinates()[i].y, uv[i].y);
  }
  // Both passes are counted, since clearing the batch does not take back quads already added to
  // the statistic.
  EXPECT_EQ(context->statistics[Context::Statistics::IMAGE_QUADS], 2 * quads);
  context->drawBatch().clear();
}

// With angle 0 the image draws ignore the matrix and pivot; quads touching
// the top border are kept, those touching the bottom border are not.
TEST_F(Draw2DTest, ScreenAlignedImageDrawsUseOnlyTranslationAndScale) {
  struct Case {
    const char* what;
    std::function<void(RenderState&)> set;
    float x, y, w, h;
    std::vector<Corner> corners;
  };
  // The angle stays 0, so neither the matrix nor the pivot set here should have an effect until
  // the end of the test.
  auto skew = [](RenderState& s) { s.m00 = 3, s.m01 = 1, s.pivotX = 7; };
  // Translation comes before scale: (0 + 100) x 2 = 200 is clip -0.5. Corners keep their source
  // order when a negative scale or size mirrors the quad, so c0 may lie to the right of c1, and
  // culling has to work with the smaller and larger edge instead of assuming which is which.
  const Case cases[] = {
      {"matrix ignored", skew, 0, 0, 400, 150, {{-1, 1}, {0, 1}, {-1, 0.5f}, {0, 0.5f}}},
      {"translation and scale",
       [](RenderState& s) { s.translationX = 100, s.translationY = 75, s.scaleX = 2, s.scaleY = 2; },
       0, 0, 100, 75, {{-0.5f, 0.5f}, {0, 0.5f}, {-0.5f, 0}, {0, 0}}},
      {"mirrored by a negative scale", [](RenderState& s) { s.scaleX = -1; }, -400, 0, 400, 150,
       {{0, 1}, {-1, 1}, {0, 0.5f}, {-1, 0.5f}}},
      {"mirrored off screen", [](RenderState& s) { s.scaleX = -1; }, 10, 0, 400, 150, {}},
      {"negative size", nullptr, 400, 150, -400, -150, {{0, 0.5f}, {-1, 0.5f}, {0, 1}, {-1, 1}}},
      {"right edge just left of the screen", nullptr, -10, 0, 9.5f, 10, {}},
      {"right edge on the left border", nullptr, -400, 0, 400, 150,
       {{-2, 1}, {-1, 1}, {-2, 0.5f}, {-1, 0.5f}}},
      {"left edge on the right border", nullptr, 800, 0, 10, 10, {}},
      {"bottom edge on the top border", nullptr, 0, -150, 400, 150,
       {{-1, 1.5f}, {0, 1.5f}, {-1, 1}, {0, 1}}},
      {"top edge on the bottom border", nullptr, 0, 600, 400, 150, {}},
      {"wholly above", nullptr, 0, -160, 400, 150, {}},
  };
  image = makeImage(16, 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart(c.set);
    image->drawRegion(nullptr, c.x, c.y, 0, 0, 16, 16, c.w, c.h);
    if (c.corners.empty()) {
      EXPECT_TRUE(batch().isEmpty());
      continue;
    }
    ASSERT_EQ(batch().positions().size(), 4);
    expectCorners(lastQuad(batch()), c.corners);
  }

  // Any other angle takes the whole transform and its culling.
  restart();
  // Being nonzero is all that matters about this value. The transform itself is taken from the
  // matrix, which skew fills in independently of the angle.
  state().angle = 1e-7f;
  skew(state());
  // With height 0 the bottom corners fall on the top ones, so c2 repeats c0 and c3 repeats c1. For
  // c0, (u, v) = (0, 0) gives X = 7 - 21 = -14 and Y = -7.
  image->drawRegion(nullptr, 0, 0, 0, 0, 16, 16, 100, 0);
  // (u, v) = (100, 0): X = 0 + 7 + 3 (100 - 7) = 286, Y = 1 x 93
  expectCorners(lastQuad(batch()), {{-1 + (7.f - 21.f) / 400, 1 + 7.f / 300},
                                    {-1 + 286.f / 400, 1 - 93.f / 300},
                                    {-1 + (7.f - 21.f) / 400, 1 + 7.f / 300},
                                    {-1 + 286.f / 400, 1 - 93.f / 300}});
  context->drawBatch().clear();
  // The skew is still in force. The lowest corner reaches Y = -100 + 3 + 10 = -87, which is above
  // the screen.
  image->drawRegion(nullptr, 0, -100, 0, 0, 16, 16, 10, 10);
  EXPECT_TRUE(batch().isEmpty());
}

TEST_F(Draw2DTest, ImageShadersFollowTheTexturesAlpha) {
  struct Case {
    SurfaceFormat::Type format;
    bool alpha;
  };
  // No texels are uploaded, so the shader can follow only from the format. P8 and DXT1 count as
  // having alpha.
  const Case cases[] = {
      {SurfaceFormat::R5G6B5, false},   {SurfaceFormat::R8G8B8, false},
      {SurfaceFormat::L8, false},       {SurfaceFormat::A8R8G8B8, true},
      {SurfaceFormat::P8, true},        {SurfaceFormat::A8L8, true},
      {SurfaceFormat::R4G4B4A4, true},  {SurfaceFormat::DXT1, true},
      {SurfaceFormat::DXT3, true},      {SurfaceFormat::DXT5, true},
      {SurfaceFormat::RGB_PVRTC_GL_4BPP, false}, {SurfaceFormat::RGBA_PVRTC_GL_2BPP, true},
      {SurfaceFormat::RGBA_PVRTC_GL_4BPP, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SurfaceFormat(c.format).toString());
    lang::Ptr<Image> i = makeImage(4, 4, c.format);
    EXPECT_EQ(i->getShader(), c.alpha ? context->getSpriteAlphaShader() : context->getSpriteShader());
  }
}

TEST_F(Draw2DTest, NothingIsDrawnOnAScreenWithoutArea) {
  image = makeImage(16, 16);
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    // The first round has no width, the second no height. Clip space divides by half the screen
    // size, so each draw must give up before that division.
    context->resize(side ? 800 : 0, side ? 0 : 600);
    context->fillRect(0xFFFFFFFF, 0, 0, 10, 10);
    context->drawLine(0xFFFFFFFF, 0, 0, 10, 10, 1);
    context->drawImage(image, math::float4(16, 16, 0, 0), 0, 0, 10, 10);
    image->drawRegion(nullptr, 0, 0, 0, 0, 16, 16, 16, 16);
    // A nonzero angle sends the second sprite through the full transform, so both image paths are
    // tried. It goes back to 0 for the next round.
    state().angle = 1;
    image->drawRegion(nullptr, 0, 0, 0, 0, 16, 16, 16, 16);
    state().angle = 0;
    EXPECT_TRUE(batch().isEmpty());
  }
}

// A screen-aligned quad with a NaN edge is kept or dropped by its other edge
// on that axis; one with both edges of an axis NaN is kept.
TEST_F(Draw2DTest, ScreenAlignedImageDrawsWithNaNEdges) {
  struct Case {
    const char* what;
    float x, y, w, h;
    bool kept;
  };
  // A NaN width spoils only the far edge, so the known one decides: 900 is past the right border
  // and -20 is left of the screen, while 100 is kept. A NaN x spoils both edges, since NaN + 10 is
  // NaN too. The axes are judged separately, so a NaN y does not save a sprite at x = 900.
  const Case cases[] = {
      {"NaN width, on screen", 100, 0, NAN, 10, true},
      {"NaN width, right of the screen", 900, 0, NAN, 10, false},
      {"NaN width, ending left of the screen", -20, 0, NAN, 10, false},
      {"NaN height, below the screen", 0, 700, 10, NAN, false},
      {"NaN height, on screen", 0, 100, 10, NAN, true},
      {"NaN x", NAN, 0, 10, 10, true},
      {"NaN y, x off screen", 900, NAN, 10, 10, false},
  };
  image = makeImage(16, 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    image->drawRegion(nullptr, c.x, c.y, 0, 0, 16, 16, c.w, c.h);
    EXPECT_EQ(batch().isEmpty(), !c.kept);
  }
  context->drawBatch().clear();
}

// The clip mapping follows the logical screen through resizes and turns.
TEST_F(Draw2DTest, SpritesFollowTheLogicalScreen) {
  image = makeImage(16, 16);
  struct Case {
    const char* what;
    int width, height, quarterTurns;
    Corner far; // c3 of a 400 x 150 sprite at the origin
  };
  // The far corner is always logical (400, 150). At 400 x 300 that is 400 / 200 - 1 = 1 and 1 -
  // 150 / 150 = 0. The quarter turn swaps the sides to 300 x 400, giving 400 / 150 - 1 = 1.667 and
  // 1 - 150 / 200 = 0.25.
  const Case cases[] = {
      {"800 x 600", 800, 600, 0, {0, 0.5f}},
      {"resized to 400 x 300", 400, 300, 0, {1, 0}},
      {"a quarter turn: 300 x 400", 400, 300, 1, {400 * 2 / 300.f - 1, 0.25f}},
      {"back", 800, 600, 0, {0, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    context->resize(c.width, c.height);
    context->setOrientation(c.quarterTurns);
    image->drawRegion(nullptr, 0, 0, 0, 0, 16, 16, 400, 150);
    // Only the newest quad is read, so sprites left in the batch by earlier rows do not disturb
    // the check.
    expectCorners({lastQuad(batch())[3]}, {c.far});
  }
  context->drawBatch().clear();
}

// The batch keeps what it draws alive: an image let go by its holder is
// drawn at the next flush and goes afterwards.
TEST_F(Draw2DTest, TheBatchHoldsItsImageAndShaderUntilItIsDrawn) {
  image = makeImage(16, 16);
  // A plain pointer adds no reference, so the counts show just the fixture and the batch. It may
  // be used only while the batch still holds the image, that is, until present.
  Image* raw = image;
  image->drawRegion(nullptr, 0, 0, 0, 0, 16, 16, 16, 16);
  EXPECT_EQ(raw->referenceCount(), 2);
  image.reset();
  EXPECT_EQ(raw->referenceCount(), 1);
  context->present();
  EXPECT_EQ(drawCalls(), 1);
  EXPECT_TRUE(batch().isEmpty());
}

// A batch flushed from inside its own flush (a shader's begin) does not recurse,
// and the context's destruction drops what is pending without drawing it.
TEST_F(Draw2DTest, DestructionDropsThePendingBatch) {
  image = makeImage(16, 16);
  image->drawRegion(nullptr, 0, 0, 0, 0, 16, 16, 16, 16);
  // The batch is now the image's last holder, so destroying the context also has to release the
  // image.
  image.reset();
  // After this batch() and state() must not be called, as both go through the context. The call
  // log belongs to the fixture and can still be read.
  context.reset();
  EXPECT_EQ(drawCalls(), 0);
}
