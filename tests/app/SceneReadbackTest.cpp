#include "AppFixtures.h"
#include "drawing/Camera.h"
#include "drawing/MaskedImage.h"
#include "drawing/Theme.h"
#include "game/Resources.h"
#include "game/Sprite.h"
#include "gr/Image.h"
#include "gr/RenderState.h"
#include "gr/gl1/GL.h"
#include "gr/support/RealContext.h"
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
    context().clear(0xFF000000, true, true, true);
  }

  // The frame so far against the picture that the ImageMagick arguments
  // draw on a black canvas, run in the fixture folder.
  void expectPicture(const std::string& magick) {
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
    EXPECT_EQ(support::pixelsThatDiffer(fixtures.path("drawn.ppm"), fixtures.path("expected.ppm")),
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

} // namespace
