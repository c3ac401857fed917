/*
 * Checks an OpenGL 1 context against a fake 800 x 600 window and a recorder of OpenGL calls, so
 * most expectations are exact call lists. A typical test opens a context with open(orientation),
 * empties the recorder with gl.clear(), acts on the context and compares gl.calls() or gl.named()
 * with the calls it expects. The state cache sits between the two and drops calls that would
 * change nothing, so what it remembers decides which calls appear; restoreStateCache() makes it
 * forget. Orientations run from 0 to 3, and the odd ones swap the logical width and height.
 */
#include "gr/gl1/GL1_Context.h"

#include "gr/GraphicsException.h"
#include "gr/LockGuard.h"
#include "gr/RenderState.h"
#include "gr/SceneScope.h"
#include "gr/SurfaceFormat.h"
#include "gr/Texture.h"
#include "gr/gl1/GL1_StateCache.h"
#include "gr/support/RecordedContext.h"
#include "lang/Ptr.h"
#include "platform/fake/FakeWindow.h"
#include "platform/fake/FakeWindowSystem.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace gr;
using grtest::call;

namespace {

// A texture that only has a size, to stand as a render target.
class SizedTexture : public Texture {
public:
  SizedTexture(int w, int h) : w_(w), h_(h) {}
  int getWidth() const override { return w_; }
  int getHeight() const override { return h_; }

private:
  int w_, h_;
};

// A fake 800 x 600 window, every OpenGL call recorded; each test opens its
// contexts itself.
class ContextTest : public grtest::RecordedContextTest {
protected:
  // The two sides differ, so a width and height swapped by mistake, or left unswapped on a quarter
  // turn, shows up in the expected numbers.
  ContextTest() : RecordedContextTest(800, 600) {}
  // The state cache outlives a context. Values left in it by an earlier test could swallow calls
  // that the next one expects, and the results would then depend on the order of the tests.
  void SetUp() override { restoreStateCache(); }
};

} // namespace

TEST_F(ContextTest, CreationMakesTheSurfaceCurrentAndSetsTheWholeViewport) {
  for (int orientation = 0; orientation < 4; ++orientation) {
    SCOPED_TRACE(orientation);
    // The device viewport is the same in all four rounds, so a cache that still remembered it
    // would leave Viewport out of the recorded list.
    restoreStateCache();
    gl.clear();
    open(orientation);
    EXPECT_EQ(desktop.takeCalls(),
              (std::vector<std::string>{"createWindow 800 600 windowed", "createGLSurface",
                                        "makeCurrent", "setSwapInterval 1"}));
    EXPECT_EQ(gl.calls(),
              (std::vector<std::string>{call("Viewport", {0, 0, 800, 600}), "ColorMask(1, 1, 1, 0)"}));
    // Orientations 1 and 3 are the quarter turns: the logical screen is 600 x 800 while the screen
    // size stays 800 x 600.
    bool turned = orientation & 1;
    EXPECT_EQ(context->getWidth(), turned ? 600 : 800);
    EXPECT_EQ(context->getHeight(), turned ? 800 : 600);
    EXPECT_EQ(context->getScreenWidth(), 800);
    EXPECT_EQ(context->getScreenHeight(), 600);
    EXPECT_EQ(context->getOrientation(), orientation);
    const Context::Rect& v = context->getViewport();
    EXPECT_EQ(std::vector<int>(v, v + 4),
              (std::vector<int>{0, 0, context->getWidth(), context->getHeight()}));
    // The context goes before its window, because it still has a surface to delete. takeCalls()
    // empties the list as it returns it, so only the deletion is left to compare here.
    context.reset();
    EXPECT_EQ(desktop.takeCalls(), std::vector<std::string>{"deleteGLSurface"});
    EXPECT_EQ(stateCache().capabilities.size(), 0);
    window.reset();
    // Discards whatever closing the window recorded, so that the next round's list starts with
    // createWindow.
    desktop.takeCalls();
  }
}

TEST_F(ContextTest, CreationFailuresName) {
  struct Failure {
    bool surfaceFails;
    int initResult;
    std::string message;
  };
  // The GLEW texts are asked from glewGetErrorString instead of being spelled out, so the test
  // does not depend on their wording. Code 9 is expected to be reported with the text of error 4.
  const std::vector<Failure> failures = {
      {true, 0, "wglMakeCurrent failed with code 0"},
      {false, 1,
       std::string("glewInit failed! Reason: ") +
           reinterpret_cast<const char*>(glewGetErrorString(1))},
      {false, 9,
       std::string("glewInit failed! Reason: ") +
           reinterpret_cast<const char*>(glewGetErrorString(4))},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.message);
    if (f.surfaceFails)
      desktop.failNextSurface();
    gl.setInitResult(f.initResult);
    platform::WindowParams params;
    window.reset(desktop.createWindow(params));
    desktop.takeCalls();
    try {
      // The result is dropped because the call has to throw; reaching the next line is itself the
      // failure.
      GL1_createContext(*window, 0);
      ADD_FAILURE() << "no exception";
    } catch (const GraphicsException& e) {
      EXPECT_EQ(std::string(e.getMessageText().c_str()), f.message);
    }
    // The surface made before the failure is gone with the context.
    std::vector<std::string> calls = desktop.takeCalls();
    // Only the last desktop call matters. When the surface could not be made there is nothing to
    // delete, so the failed creation stays last; when GLEW fails, the surface already exists and
    // has to be deleted.
    EXPECT_EQ(calls.back(), f.surfaceFails ? "createGLSurface failed" : "deleteGLSurface");
  }
}

TEST_F(ContextTest, ViewportsTurnWithTheOrientation) {
  struct Case {
    int orientation;
    Context::Rect rect;
    int device[4];
  };
  // Logical rectangles are left, top, right, bottom; device ones are x, y, width, height with y
  // counted from the bottom of the window. For {10, 20, 30, 60}, orientation 0 gives y = 600 - 60
  // = 540 and size 20 x 40. Orientation 1 gives x = 800 - 60 = 740, y = 600 - 30 = 570 and the
  // size turned to 40 x 20.
  const Case cases[] = {
      {0, {0, 0, 800, 600}, {0, 0, 800, 600}},   {0, {0, 0, 100, 50}, {0, 550, 100, 50}},
      {0, {10, 20, 30, 60}, {10, 540, 20, 40}},  {1, {0, 0, 600, 800}, {0, 0, 800, 600}},
      {1, {0, 0, 100, 50}, {750, 500, 50, 100}}, {1, {10, 20, 30, 60}, {740, 570, 40, 20}},
      {2, {0, 0, 100, 50}, {700, 0, 100, 50}},   {2, {10, 20, 30, 60}, {770, 20, 20, 40}},
      {3, {0, 0, 100, 50}, {0, 0, 50, 100}},     {3, {10, 20, 30, 60}, {20, 10, 40, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " rect " << c.rect[0]
                                    << "," << c.rect[1] << "," << c.rect[2] << "," << c.rect[3]);
    open(c.orientation);
    // Forget the construction's viewport, so that every rectangle is sent.
    restoreStateCache();
    gl.clear();
    context->setViewport(c.rect);
    EXPECT_EQ(gl.calls(), std::vector<std::string>{
                              call("Viewport", {c.device[0], c.device[1], c.device[2], c.device[3]})});
    int out[4];
    // The conversion offered to callers has to agree with the one setViewport sends to OpenGL.
    context->toDeviceRect(c.rect, out);
    EXPECT_EQ(std::vector<int>(out, out + 4), std::vector<int>(c.device, c.device + 4));
  }
}

TEST_F(ContextTest, ViewportChangesOnlyWhenTheSizeOrOrientationDoes) {
  open(0);
  gl.clear();
  // None of these four may reach OpenGL: the size and the orientation are the current ones, and 4
  // and -1 lie outside the range 0 to 3.
  context->resize(800, 600);
  context->setOrientation(0);
  context->setOrientation(4);
  context->setOrientation(-1);
  EXPECT_TRUE(gl.calls().empty());

  // Turned, the whole logical screen is the whole window again: no call.
  context->setOrientation(1);
  EXPECT_TRUE(gl.calls().empty());
  const Context::Rect& v = context->getViewport();
  EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{0, 0, 600, 800}));

  gl.clear();
  // resize takes the window's own width and height. The context is still in orientation 1, so 640
  // x 480 becomes a logical screen of 480 x 640 while the device viewport stays unturned.
  context->resize(640, 480);
  EXPECT_EQ(gl.calls(), std::vector<std::string>{call("Viewport", {0, 0, 640, 480})});
  EXPECT_EQ(context->getWidth(), 480);
  EXPECT_EQ(context->getHeight(), 640);
  // The projection is not touched by either.
  EXPECT_TRUE(gl.named("LoadMatrixf").empty());

  // An inverted rectangle is refused: neither the context nor OpenGL keeps it.
  gl.clear();
  // The right edge, 5, is left of the left edge, 10. The right edge read back below is still 480,
  // the logical width from the resize.
  Context::Rect inverted = {10, 10, 5, 20};
  context->setViewport(inverted);
  EXPECT_TRUE(gl.calls().empty());
  EXPECT_EQ(context->getViewport()[2], 480);
}

TEST_F(ContextTest, ProjectionsCarryTheOrientationUnlessARenderTargetIsBound) {
  open(1);
  gl.clear();
  context->setIdentityProjection();
  const math::float4x4& p = context->getProjectionTransform();
  const math::float4x4& r = GL1_Context::rotationOf(1);
  // Exact equality holds because the rotation is combined with an identity matrix, which adds no
  // rounding.
  EXPECT_EQ(std::vector<float>(p.m, p.m + 16), std::vector<float>(r.m, r.m + 16));
  EXPECT_NEAR(r(0, 1), 1.f, 1e-6f);
  EXPECT_NEAR(r(1, 0), -1.f, 1e-6f);
  EXPECT_NEAR(r(0, 0), 0.f, 1e-6f);
  EXPECT_EQ(gl.named("MatrixMode"),
            std::vector<std::string>{call("MatrixMode", {GL_PROJECTION})});
  EXPECT_EQ(gl.named("LoadMatrixf").size(), 1u);
  EXPECT_EQ(stateCache().matrixModeSelected, GLenum(GL_PROJECTION));

  // Rotations by pi and pi/2 up to rounding.
  const float expected[4][4] = {{1, 0, 0, 1}, {0, 1, -1, 0}, {-1, 0, 0, -1}, {0, -1, 1, 0}};
  // Each row of expected lists m(0, 0), m(0, 1), m(1, 0), m(1, 1). The turn leaves the z and w
  // diagonal alone, so those two entries are compared exactly.
  for (int o = 0; o < 4; ++o) {
    const math::float4x4& m = GL1_Context::rotationOf(o);
    EXPECT_NEAR(m(0, 0), expected[o][0], 1e-6f);
    EXPECT_NEAR(m(0, 1), expected[o][1], 1e-6f);
    EXPECT_NEAR(m(1, 0), expected[o][2], 1e-6f);
    EXPECT_NEAR(m(1, 1), expected[o][3], 1e-6f);
    EXPECT_EQ(m(2, 2), 1.f);
    EXPECT_EQ(m(3, 3), 1.f);
  }

  // The perspective goes through the same path: R x P.
  math::float4x4 perspective;
  perspective.setPerspectiveProjection(1.f, 0.5f, 100.f, 1.25f);
  context->setPerspectiveProjection(1.f, 0.5f, 100.f, 1.25f);
  // The rotation stands on the left, so it acts on the projected result and not on the eye-space
  // point. Swapping the factors would give another matrix, since the perspective scales x and y
  // differently at an aspect of 1.25.
  math::float4x4 turned = r * perspective;
  const math::float4x4& q = context->getProjectionTransform();
  EXPECT_EQ(std::vector<float>(q.m, q.m + 16), std::vector<float>(turned.m, turned.m + 16));

  SizedTexture target(256, 128);
  // The context is still in orientation 1, yet with a target bound the projection has to come out
  // as the plain identity.
  context->setRenderTarget(&target);
  gl.clear();
  context->setIdentityProjection();
  math::float4x4 id;
  id.setIdentity();
  const math::float4x4& u = context->getProjectionTransform();
  EXPECT_EQ(std::vector<float>(u.m, u.m + 16), std::vector<float>(id.m, id.m + 16));
  // Unbinds the texture while it still exists: it lives on this function's stack, and the context
  // belongs to the fixture and outlasts it.
  context->setRenderTarget(nullptr);
}

// Opened in orientation 3, where a window viewport of {0, 0, 100, 50} would become 50 x 100. On
// the target it keeps its shape and is only flipped vertically within the target's own height: y =
// 128 - 50 = 78.
TEST_F(ContextTest, RenderTargetsUseTheirOwnSizeUnturned) {
  open(3);
  SizedTexture target(256, 128);
  gl.setFramebufferObject(true);
  gl.clear();
  context->setRenderTarget(&target);
  ASSERT_EQ(gl.named("BindFramebufferEXT").size(), 1u);
  EXPECT_EQ(gl.named("Viewport"), std::vector<std::string>{call("Viewport", {0, 0, 256, 128})});
  gl.clear();
  Context::Rect r = {0, 0, 100, 50};
  context->setViewport(r);
  EXPECT_EQ(gl.calls(), std::vector<std::string>{call("Viewport", {0, 78, 100, 50})});

  gl.clear();
  // Going back to the window needs both calls: framebuffer 0 is bound again and the viewport
  // returns to the whole window.
  context->setRenderTarget(nullptr);
  EXPECT_EQ(gl.calls(), (std::vector<std::string>{call("BindFramebufferEXT", {GL_FRAMEBUFFER_EXT, 0}),
                                                  call("Viewport", {0, 0, 800, 600})}));

  // Without the extension only the target and the viewport change.
  gl.setFramebufferObject(false);
  gl.clear();
  context->setRenderTarget(&target);
  EXPECT_EQ(gl.calls(), std::vector<std::string>{call("Viewport", {0, 0, 256, 128})});
  context->setRenderTarget(nullptr);
}

TEST_F(ContextTest, ClearScissorsToTheClipRectangle) {
  struct Case {
    const char* name;
    uint32_t colour;
    bool colourBit, depthBit, stencilBit;
    std::vector<std::string> expected;
  };
  // The clip rectangle 10, 20, 100, 100 set below is left, top, right, bottom. OpenGL counts from
  // the bottom, so the scissor is x = 10, y = 600 - 100 = 500, width 90, height 80.
  const std::string scissor = call("Scissor", {10, 500, 90, 80});
  const std::string enable = call("Enable", {GL_SCISSOR_TEST});
  // Colours are packed as alpha, red, green, blue: 0x80FF0040 gives red 1, green 0, blue 64 / 255
  // = 0.25098 and alpha 128 / 255 = 0.501961. The scissor is set even when no bit is asked for,
  // and ClearColor is sent only for a colour clear. Depth writes are already on after the cache is
  // restored, so only the switch back to off is recorded.
  const std::vector<Case> cases = {
      {"nothing to clear", 0xFFFFFFFF, false, false, false, {enable, scissor}},
      {"colour",
       0x80FF0040,
       true,
       false,
       false,
       {enable, scissor, "ClearColor(1, 0, 0.25098, 0.501961)",
        call("Clear", {GL_COLOR_BUFFER_BIT})}},
      {"depth writes only while clearing",
       0,
       false,
       true,
       false,
       {enable, scissor, call("Clear", {GL_DEPTH_BUFFER_BIT}), "DepthMask(0)"}},
      {"all three at once",
       0xFF000000,
       true,
       true,
       true,
       {enable, scissor, "ClearColor(0, 0, 0, 1)",
        call("Clear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT}),
        "DepthMask(0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the second case would find the scissor already enabled and set, and its list
    // would lack both calls.
    restoreStateCache();
    open(0);
    context->getRenderState().clipRect[0] = 10;
    context->getRenderState().clipRect[1] = 20;
    context->getRenderState().clipRect[2] = 100;
    context->getRenderState().clipRect[3] = 100;
    gl.clear();
    context->clear(c.colour, c.colourBit, c.depthBit, c.stencilBit);
    EXPECT_EQ(gl.calls(), c.expected);
  }
  // A second clear of the same kind costs one call.
  gl.clear();
  // Scissor and clear colour are already in place. Depth writes have to be switched on again
  // because glClear obeys the depth mask, and they were left off by the clear before.
  context->clear(0xFF000000, true, true, true);
  EXPECT_EQ(gl.calls(),
            (std::vector<std::string>{
                "DepthMask(1)",
                call("Clear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT}),
                "DepthMask(0)"}));
}

// A new context reports GL_CW although OpenGL itself starts with GL_CCW and creation sends no
// FrontFace. The first flip therefore only catches up with OpenGL, and the second is the first to
// cost a call.
TEST_F(ContextTest, FrontFaceTogglesFromClockwise) {
  open(0);
  EXPECT_EQ(context->getFrontFace(), GLenum(GL_CW));
  gl.clear();
  context->flipFrontFace();
  EXPECT_EQ(context->getFrontFace(), GLenum(GL_CCW));
  EXPECT_TRUE(gl.calls().empty()); // OpenGL already has GL_CCW
  context->flipFrontFace();
  EXPECT_EQ(gl.calls(), std::vector<std::string>{call("FrontFace", {GL_CW})});
}

TEST_F(ContextTest, RotatePointMapsWindowPixelsToLogicalOnes) {
  struct Case {
    int orientation, x, y, lx, ly;
  };
  // An 800 x 600 window: logical 800 x 600 or 600 x 800.
  const Case cases[] = {{0, 10, 20, 10, 20},  {1, 10, 20, 20, 790}, {2, 10, 20, 790, 580},
                        {3, 10, 20, 580, 10}, {1, 0, 0, 0, 800},    {3, 799, 599, 1, 799}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    restoreStateCache();
    open(c.orientation);
    // rotatePoint changes its arguments in place, so it works on copies of the constant case.
    int x = c.x, y = c.y;
    Context::rotatePoint(x, y, *context);
    EXPECT_EQ(x, c.lx);
    EXPECT_EQ(y, c.ly);
  }
}

TEST_F(ContextTest, ModelViewAppliesScaleAndBiasBeforeViewAndWorld) {
  open(0);
  std::mt19937 random(5);
  std::uniform_real_distribution<float> value(-2.f, 2.f);
  math::float4x4 world, view;
  for (int i = 0; i < 16; ++i) {
    // All sixteen entries are random, so neither matrix is affine and a mistake in the w row shows
    // as well.
    world.m[i] = value(random);
    view.m[i] = value(random);
  }
  context->setWorldMatrix(world);
  context->setViewMatrix(view);
  const math::float4 scaleBiases[] = {
      {1.f, 0.f, 0.f, 0.f}, {2.5f, 0.f, 0.f, 0.f}, {1.f, 3.f, -1.f, 0.5f}, {0.5f, -2.f, 4.f, 1.f}};
  for (const math::float4& sb : scaleBiases) {
    context->applyWorldViewTransform(sb);
    EXPECT_EQ(stateCache().matrixModeSelected, GLenum(GL_MODELVIEW));
    const math::float4x4& loaded = stateCache().matrices[0];
    for (int k = 0; k < 8; ++k) {
      math::float4 p(value(random), value(random), value(random), 1.f);
      // x of the vector scales all three axes, and y, z and w are the offsets. With {1, 3, -1,
      // 0.5} the point (1, 1, 1) moves to (4, 0, 1.5) before the world matrix sees it.
      math::float4 moved(sb.x * p.x + sb.y, sb.x * p.y + sb.z, sb.x * p.z + sb.w, 1.f);
      math::float4 expected = view.transform(world.transform(moved));
      math::float4 got = loaded.transform(p);
      // The context loads one combined matrix while the expected value takes three separate steps,
      // so the two round differently and need a tolerance.
      EXPECT_NEAR(got.x, expected.x, 1e-4f);
      EXPECT_NEAR(got.y, expected.y, 1e-4f);
      EXPECT_NEAR(got.z, expected.z, 1e-4f);
      EXPECT_NEAR(got.w, expected.w, 1e-4f);
    }
  }
}

TEST_F(ContextTest, FixedAnswersAndStoredValues) {
  open(2);
  EXPECT_EQ(context->getSurfaceFormat(), SurfaceFormat(SurfaceFormat::R5G6B5));
  EXPECT_EQ(context->getPlatform(), Context::PLATFORM_OPENGL1);
  EXPECT_TRUE(context->isReady());
  EXPECT_EQ(context->getFloatPair()[0], 1.f);
  EXPECT_EQ(context->getFloatPair()[1], 0.f);
  EXPECT_EQ(context->getViewTransform()(2, 2), 1.f);
  EXPECT_EQ(context->getViewTransform()(0, 3), 0.f);

  context->setScreenSize(1920, 1080);
  context->setTime(2.5f);
  context->setShaderPath("shaders/");
  context->setUserFlag(true);
  Context::FloatPair pair = {3.f, 4.f};
  context->setFloatPair(pair);
  RenderState state;
  state.alphaFactor = 0.5f;
  // The whole state is replaced, so the clip rectangle read below is that of a new RenderState,
  // with 32000 as its right edge.
  context->setRenderState(state);
  EXPECT_EQ(context->getScreenWidth(), 1920);
  EXPECT_EQ(context->getScreenHeight(), 1080);
  EXPECT_EQ(context->getTime(), 2.5f);
  EXPECT_STREQ(context->getShaderPath().c_str(), "shaders/");
  EXPECT_TRUE(context->getUserFlag());
  EXPECT_EQ(context->getFloatPair()[1], 4.f);
  EXPECT_EQ(context->getRenderState().alphaFactor, 0.5f);
  EXPECT_EQ(context->getRenderState().clipRect[2], 32000);

  try {
    context->createCubeTexture("sky.dds");
    ADD_FAILURE() << "no exception";
  } catch (const GraphicsException& e) {
    EXPECT_STREQ(e.getMessageText().c_str(), "Cube textures not supported");
  }
}

TEST_F(ContextTest, PresentSwapsAndReleaseOnlyLogs) {
  open(0);
  desktop.takeCalls();
  gl.clear();
  support::LogCapture log;
  context->beginScene();
  context->endScene();
  context->present();
  context->releaseContext();
  context->resumeContext();
  // The scene calls, the release and the resume may leave no trace on the desktop; the single swap
  // comes from present().
  EXPECT_EQ(desktop.takeCalls(), std::vector<std::string>{"swapBuffers"});
  EXPECT_TRUE(gl.calls().empty());
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"Before release:\n", "After release:\n", "resumeContext\n"}));
}

namespace {

// Writes each lock and unlock into a string, so that both their order and the flags handed through
// can be compared at once.
class CountingObject : public ContextObject {
public:
  CountingObject() : ContextObject(OBJECT_PRIMITIVE) {}
  void lock(int flags) override { log += "lock " + std::to_string(flags) + ";"; }
  void unlock() override { log += "unlock;"; }
  std::string log;
};

} // namespace

TEST_F(ContextTest, ScopeGuardsCloseOnEveryWayOut) {
  lang::Ptr<CountingObject> object = new CountingObject;
  try {
    // The guard takes a reference of its own, which makes two with the Ptr outside. Unwinding from
    // the throw destroys it before the handler runs, so the log already ends with the unlock when
    // it is read. A guard over a null object has to be harmless.
    LockGuard guard(object, 2);
    EXPECT_EQ(object->referenceCount(), 2);
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(object->log, "lock 2;unlock;");
  EXPECT_EQ(object->referenceCount(), 1);
  { LockGuard nothing(nullptr, 2); }
  EXPECT_EQ(object->reserved(), 3);
  EXPECT_EQ(object->objectType(), ContextObject::OBJECT_PRIMITIVE);

  // SceneScope ends the scene: on OpenGL 1 that draws nothing and keeps the context alive.
  open(0);
  gl.clear();
  {
    // The scope holds the context as well as the scene, so the count rises to 2 and falls back
    // when the block ends.
    SceneScope scope(context);
    EXPECT_EQ(context->referenceCount(), 2);
  }
  EXPECT_EQ(context->referenceCount(), 1);
  EXPECT_TRUE(gl.calls().empty());
}
