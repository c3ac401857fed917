#include "AppFixtures.h"
#include "FakeScripts.h"
#include "drawing/Camera.h"
#include "drawing/GameScene.h"
#include "drawing/MaskedImage.h"
#include "drawing/SceneDrawing.h"
#include "drawing/Theme.h"
#include "drawing/Trajectories.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "gr/Image.h"
#include "gr/RenderState.h"
#include "gr/gl1/GL.h"
#include "gr/support/RealContext.h"
#include "physics/PhysicsWorld.h"
#include "res/FixedRegistry.h"
#include "support/LogCapture.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const int W = 160;
const int H = 120;

// The scene drawn through OpenGL on Mesa, read back, against ImageMagick's
// picture of the same scene made from the fixture images.
class SceneReadbackTest : public grtest::RealContextTest {
protected:
  SceneReadbackTest() : RealContextTest(W, H) {}

  void prepare() override {
    ASSERT_TRUE(fixtures.made());
    resources.reset(new game::Resources(&context()));
    resources->setPath(fixtures.folder().c_str());
    support::LogCapture quiet;
    resources->createSpriteSheet("layers.dat", false);
    resources->createSpriteSheet("mask.dat", false);
    resources->createSpriteSheet("material.dat", false);
    resources->createSpriteSheet("INGAME_BIRDS_1.dat", false);
    context().clear(0xFF000000, true, true, true);
  }

  // The frame so far against the picture that the ImageMagick arguments
  // draw on a black canvas, run in the fixture folder; channels may differ
  // by fuzz.
  void expectPicture(const std::string& magick, const std::string& fuzz = "0") {
    context().flushBatch();
    std::vector<unsigned char> rgb = grtest::readPixels(W, H, GL_RGB);
    fixtures.write("drawn.ppm", "P6\n" + std::to_string(W) + " " + std::to_string(H) +
                                    "\n255\n" + std::string(rgb.begin(), rgb.end()));
    int status = 0;
    std::string out = support::shellOutput("cd '" + fixtures.folder() + "' && convert -size " +
                                               std::to_string(W) + "x" + std::to_string(H) +
                                               " xc:black " + magick +
                                               " -alpha off -depth 8 expected.ppm",
                                           &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(support::pixelsThatDiffer(fixtures.path("drawn.ppm"), fixtures.path("expected.ppm"),
                                        fuzz),
              "0")
        << "pixels that differ";
  }

  // ImageMagick arguments that put a w x h crop of image at (x, y).
  static std::string crop(const char* image, int w, int h, int sx, int sy, int x, int y) {
    char geometry[64];
    std::snprintf(geometry, sizeof geometry, "%+d%+d", x, y);
    return " \\( " + std::string(image) + " -crop " + std::to_string(w) + "x" +
           std::to_string(h) + "+" + std::to_string(sx) + "+" + std::to_string(sy) +
           " +repage \\) -geometry " + geometry + " -composite";
  }

  // The material (32 square) tiled over the screen with its texel (0, 0)
  // at screen (x, y).
  static std::string tiledMaterial(int x, int y) {
    return " \\( -size " + std::to_string(W + 32) + "x" + std::to_string(H + 32) +
           " tile:material.png -crop " + std::to_string(W) + "x" + std::to_string(H) + "+" +
           std::to_string((32 - x % 32) % 32) + "+" + std::to_string((32 - y % 32) % 32) +
           " +repage \\)";
  }

  const apptest::SceneFixtures& fixtures = apptest::SceneFixtures::shared();
  std::unique_ptr<game::Resources> resources;
};

// A camera of scale 2/3 with background layers of scale 1.5 and the
// foreground's 1.5 draws everything 1:1, so that the pixels are the images'.
TEST_F(SceneReadbackTest, ThemeLayersWithParallax) {
  support::LogCapture quiet;
  Theme theme;
  theme.setColours({0, 0, 0}, {0, 255, 0});
  theme.setCranesStart(16);
  theme.addBackgroundLayer("", "hills", 0.5f, 1.5f, true);
  theme.addBackgroundLayer("", "crane", 0, 1.5f, false);
  theme.addForegroundLayer("", "grass");
  Camera camera;
  camera.topLeftX = 36;
  camera.topLeftY = -60;
  camera.worldScale = 2.f / 3.f;
  theme.drawBackground(context(), *resources, camera);
  theme.drawForeground(context(), *resources, camera);

  std::string magick;
  // Hills from x0 = -(fmod(18, 24) + 24) / 1.5 = -28, every 16, less the
  // pivot (4, 8), lowered by 60 / 1.5.
  for (int x = -28; x < 164; x += 16)
    magick += crop("layers.png", 16, 8, 0, 0, x - 4, 40 - 8);
  // The crane one step of 10 x 16 / 16 along, pivot (5, 12).
  magick += crop("layers.png", 10, 12, 16, 0, 10 - 5, 40 - 12);
  // The ground from -(-60 - 1.5 x 5) x 2/3 = 45 down.
  magick += " -fill '#00FF00' -draw 'rectangle 0,45 159,119'";
  // Grass from (fmod(36, 30) + 30) / -1.5 = -24, every 20, pivot (2, 3).
  for (int x = -24; x < 162; x += 20)
    magick += crop("layers.png", 20, 8, 0, 16, x - 2, 40 - 3);
  expectPicture(magick);
}

// The material repeats from the drawing origin inside the mask's shape.
TEST_F(SceneReadbackTest, MaskedImage) {
  support::LogCapture quiet;
  lang::Ptr<gr::Image> material = context().createImage(fixtures.path("material.png").c_str());
  lang::Ptr<MaskedImage> drawer = new MaskedImage(&context());
  game::Sprite* plus = resources->findSprite("", "plus");
  game::Sprite* small = resources->findSprite("", "small");
  ASSERT_TRUE(plus && small);
  gr::RenderState& rs = context().getRenderState();
  Camera camera;
  camera.topLeftX = 10;
  camera.topLeftY = 4;
  camera.place(rs);
  rs.pivotX = 8;
  rs.pivotY = 8;
  drawer->add(*plus, 50, 34, material);
  drawer->add(*plus, 118, 70, material);
  rs.pivotX = rs.pivotY = 0;
  drawer->add(*small, 140, 100, material);
  drawer->flush();

  // The material tiled from drawing (0, 0), i.e. screen (-10, -4), masked
  // by the sprites' alpha at their top-left corners on the screen.
  std::string mask = " \\( -size " + std::to_string(W) + "x" + std::to_string(H) + " xc:black" +
                     crop("mask.png -alpha extract", 16, 16, 0, 0, 50 - 8 - 10, 34 - 8 - 4) +
                     crop("mask.png -alpha extract", 16, 16, 0, 0, 118 - 8 - 10, 70 - 8 - 4) +
                     crop("mask.png -alpha extract", 8, 8, 16, 0, 140 - 10, 100 - 4) + " \\)";
  std::string tiled = " \\( -size " + std::to_string(W + 32) + "x" + std::to_string(H + 32) +
                      " tile:material.png -crop " + std::to_string(W) + "x" +
                      std::to_string(H) + "+10+4 +repage \\)";
  expectPicture(tiled + mask + " -composite");
}

// The passes one over another: a static sprite, the static masked object
// over it, a moving object, the trajectory dots and a puff, a turned
// projectile and the front layer; camera top left (-20, -10).
TEST_F(SceneReadbackTest, GameSceneInPasses) {
  support::LogCapture quiet;
  apptest::FakeScripts scripts;
  FixedRegistry registry(*resources);
  PhysicsWorld world(&scripts, &registry);
  auto box = [&](const char* name, const char* sprite, float x, float y, float density,
                 bool isBird, float zOrder) -> RenderObjectData& {
    ObjectDef def{name, sprite, x, y, density, 0.f, 0.f, true, isBird, zOrder};
    return world.createBox(def, 0.1f, 0.1f);
  };
  // Drawn at 20 x their position, screen = drawing + (20, 10).
  box("front", "grass", 4.5f, 2.75f, 0.f, false, 5.5f);    // pivot (2, 3)
  world.setRotation(box("bird", "tower", 4.f, 2.5f, 1.f, true, 1.f), 3.14159265f / 2.f);
  box("moving", "hills", 3.f, 2.f, 1.f, false, 1.f);        // pivot (4, 8)
  world.setTexture(box("masked", "plus", 2.5f, 2.f, 0.f, false, 1.f), "material"); // (8, 8)
  box("static", "crane", 2.f, 2.f, 0.f, false, 1.f);        // pivot (5, 12)
  Trajectories trajectories;
  trajectories.addPoint(1, 56, 30);
  trajectories.addPoint(1, 64, 30);
  trajectories.addPoint(1, 72, 30);
  trajectories.addPuff(1, 80, 48);
  GameScene scene(&context(), registry);
  Camera camera;
  camera.topLeftX = -20;
  camera.topLeftY = -10;
  scene.draw(world, trajectories, nullptr, camera);

  std::string magick = crop("layers.png", 10, 12, 16, 0, 60 - 5, 50 - 12);
  std::string mask = " \\( -size " + std::to_string(W) + "x" + std::to_string(H) + " xc:black" +
                     crop("mask.png -alpha extract", 16, 16, 0, 0, 70 - 8, 50 - 8) + " \\)";
  magick += tiledMaterial(20, 10) + mask + " -composite";
  magick += crop("layers.png", 16, 8, 0, 0, 80 - 4, 50 - 8);
  // Dots TRAIL_WHITE_1 to _3 (2, 4, 6 square) and the puff (8), each about
  // its centre.
  magick += crop("birds.png", 2, 2, 0, 0, 76 - 1, 40 - 1);
  magick += crop("birds.png", 4, 4, 2, 0, 84 - 2, 40 - 2);
  magick += crop("birds.png", 6, 6, 6, 0, 92 - 3, 40 - 3);
  magick += crop("birds.png", 8, 8, 12, 0, 100 - 4, 58 - 4);
  // The tower (6 x 10, pivot at its bottom left) a quarter turn clockwise
  // about its pivot at (100, 60).
  magick += " \\( layers.png -crop 6x10+32+0 +repage -rotate 90 \\) -geometry +100+60 -composite";
  magick += crop("layers.png", 20, 8, 0, 16, 110 - 2, 65 - 3);
  expectPicture(magick);
}

// A rectangle, a translucent one over it (red at alpha 127 over blue and
// black), each in screen pixels whatever the render state was, and lines of
// two widths about their ends.
TEST_F(SceneReadbackTest, RectanglesAndLines) {
  gr::RenderState& rs = context().getRenderState();
  rs.translationX = 30;
  rs.scaleX = 2;
  drawRect(context(), 0, 0, 1, 1, 10, 10, 50, 40, false);
  drawRect(context(), 1, 0, 0, 0.5f, 30, 20, 90, 60, false);
  drawLine(context(), 100, 10, 150, 10, 4, 0, 255, 0, 255);
  drawLine(context(), 120, 30, 120, 100, 2, 255, 255, 0, 255);
  expectPicture(" -fill '#0000FF' -draw 'rectangle 10,10 49,39'"
                " -fill 'rgba(255,0,0,0.498)' -draw 'rectangle 30,20 89,59'"
                " -fill '#00FF00' -draw 'rectangle 100,8 149,11'"
                " -fill '#FFFF00' -draw 'rectangle 119,30 120,99'",
                "1%");
}

// The sheet's image repeats across the rectangle, its texel (sprite.x,
// sprite.y) at drawing (0, 0): with the camera at (12, -3) and the pebble
// at (8, 4) in the sheet, texel (0, 0) lands on screen (-4, 7).
TEST_F(SceneReadbackTest, TexturedRectangle) {
  Camera camera;
  camera.topLeftX = 12;
  camera.topLeftY = -3;
  camera.worldScale = 3; // not used: the rectangle is in screen pixels
  context().getRenderState().scaleX = 2;
  drawTexturedRect(context(), *resources, "pebble", 4, 8, 104, 58, camera);
  std::string area = " \\( -size " + std::to_string(W) + "x" + std::to_string(H) +
                     " xc:black -fill white -draw 'rectangle 4,8 103,57' \\)";
  expectPicture(tiledMaterial(-4, 7) + area + " -composite");
}

} // namespace

