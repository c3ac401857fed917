#include "drawing/Theme.h"

#include "SceneTest.h"
#include "drawing/Camera.h"
#include "game/Resources.h"
#include "gr/RenderState.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The sheet of tests/app/fixtures/scene.json: "hills" 16 x 8 with pivot
// (4, 8), "crane" 10 x 12 pivot (5, 12), "tower" 6 x 10 pivot (0, 10),
// "grass" 20 x 8 pivot (2, 3), "empty" 0 wide; an 800 x 600 screen.
class ThemeTest : public apptest::SceneTest {
protected:
  ThemeTest() : SceneTest("layers.dat") {}

  Camera camera(float x, float y, float scale) const {
    Camera c;
    c.topLeftX = x;
    c.topLeftY = y;
    c.worldScale = scale;
    return c;
  }

  Theme theme;
};

TEST_F(ThemeTest, TiledLayersCoverTheScreenFromTheParallaxOffset) {
  struct Case {
    const char* what;
    float topLeftX, topLeftY, worldScale, parallax, scale;
    size_t tiles;
    float firstX;            // the first quad's x (tile position minus the pivot)
    float translationX, translationY, scaleXY;
  } cases[] = {
      // x0 = -(fmod(0, 16) + 16) = -16; tiles while x < 800 + 4.
      {"at the origin", 0, 0, 1, 1, 1, 52, -20, 0, 0, 1},
      // offset 50, span 32: x0 = -(18 + 32) / 2 = -25; limit 800 / 2 + 4.
      {"parallax and scale", 100, -40, 1, 0.5f, 2, 27, -29, 0, 20, 2},
      // x0 = -26.5: the fraction goes into the translation.
      {"a fraction", 10.5f, 0, 1, 1, 1, 52, -30, -0.5f, 0, 1},
      // limit 800 / 2 + 4 at twice the scale.
      {"zoomed in", 0, 30, 2, 1, 1, 27, -20, 0, -30, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    theme.clear();
    theme.addBackgroundLayer("", "hills", c.parallax, c.scale, true);
    context.quads.clear();
    theme.drawBackground(context, resources, camera(c.topLeftX, c.topLeftY, c.worldScale));
    ASSERT_EQ(context.quads.size(), c.tiles);
    const apptest::SceneDraw& first = context.quads.front();
    EXPECT_FLOAT_EQ(first.x, c.firstX);
    EXPECT_FLOAT_EQ(first.y, -8.f);
    EXPECT_FLOAT_EQ(context.quads.back().x, c.firstX + 16.f * float(c.tiles - 1));
    EXPECT_FLOAT_EQ(first.translationX, c.translationX);
    EXPECT_FLOAT_EQ(first.translationY, c.translationY);
    EXPECT_FLOAT_EQ(first.scaleX, c.scaleXY);
    EXPECT_FLOAT_EQ(first.width, 16.f);
  }
}

TEST_F(ThemeTest, UntiledLayersFollowOneAnother) {
  // Steps 10 x 1 (the first untiled layer takes the cranes' step, 16 / 16)
  // and 6 x 0.5; layers without width are skipped and take no step.
  theme.setCranesStart(16);
  theme.addBackgroundLayer("", "empty", 1, 1, false);
  theme.addBackgroundLayer("", "nowhere", 1, 1, false);
  theme.addBackgroundLayer("", "crane", 1, 1, false);
  theme.addBackgroundLayer("", "tower", 0.5f, 2, false);
  theme.drawBackground(context, resources, camera(4, 0, 1));
  ASSERT_EQ(context.quads.size(), 2u);
  // At sum - offset / scale, minus the pivot.
  EXPECT_FLOAT_EQ(context.quads[0].x, 10.f - 4.f - 5.f);
  EXPECT_FLOAT_EQ(context.quads[0].y, -12.f);
  EXPECT_FLOAT_EQ(context.quads[1].x, 13.f - 0.5f * 2.f - 0.f);
  EXPECT_FLOAT_EQ(context.quads[1].scaleX, 2.f);
}

TEST_F(ThemeTest, TheGroundAndTheForegroundLayers) {
  theme.setColours({1, 2, 3}, {255, 0, 255});
  theme.addForegroundLayer("", "grass");
  theme.addForegroundLayer("", "missing");
  context.getRenderState().alphaFactor = 0.5f;
  theme.drawForeground(context, resources, camera(30, -100, 1));
  // Ground height 8 - 3: from -(-100 - 7.5) down, in a reset render state.
  ASSERT_FALSE(context.events.empty());
  EXPECT_EQ(context.events.front(), "fillRect ffff00ff 0 107 800 494");
  EXPECT_FLOAT_EQ(context.getRenderState().alphaFactor, 1.f);
  // x0 = (fmod(30, 30) + 30) / -1.5 = -20; tiles while x < 800 / 1.5 + 2.
  ASSERT_EQ(context.quads.size(), 28u);
  EXPECT_FLOAT_EQ(context.quads[0].x, -22.f);
  EXPECT_FLOAT_EQ(context.quads[0].y, -3.f);
  EXPECT_FLOAT_EQ(context.quads[27].x, 518.f);
  EXPECT_FLOAT_EQ(context.quads[0].translationY, 100.f / 1.5f);
  EXPECT_FLOAT_EQ(context.quads[0].scaleX, 1.5f);

  // Before any theme only the ground, from height 0.
  Theme none;
  context.events.clear();
  context.quads.clear();
  none.drawBackground(context, resources, camera(0, 50, 2));
  none.drawForeground(context, resources, camera(0, 50, 2));
  EXPECT_EQ(context.events, apptest::Events{"fillRect ff000000 0 -100 800 701"});
}

TEST_F(ThemeTest, ScalesNearZeroStopAtTheTileCap) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float worldScale, layerScale, topLeftX;
    size_t most; // tiles of each of the two layers
  } cases[] = {
      {0, 1, 0, Theme::MAX_TILES},    {1e-6f, 1, 0, Theme::MAX_TILES},
      {-1, 1, 0, 0},                  {nan, 1, 0, 0},
      {1, 0, 0, 0},                   {1, 1e-30f, 0, Theme::MAX_TILES},
      {inf, 1, 0, 2},                 {1, 1, 1e30f, 52},
      {1, 1, -1e30f, 52},             {1, nan, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "world scale " << c.worldScale << ", layer scale "
                                    << c.layerScale << ", x " << c.topLeftX);
    theme.clear();
    theme.addBackgroundLayer("", "hills", 1, c.layerScale, true);
    theme.addForegroundLayer("", "grass");
    context.quads.clear();
    theme.drawBackground(context, resources, camera(c.topLeftX, 0, c.worldScale));
    EXPECT_LE(context.quads.size(), c.most);
    if (c.most == Theme::MAX_TILES) {
      EXPECT_EQ(context.quads.size(), c.most);
    }
    context.quads.clear();
    theme.drawForeground(context, resources, camera(c.topLeftX, 0, c.worldScale));
    EXPECT_LE(context.quads.size(), size_t(Theme::MAX_TILES));
  }
}

} // namespace
