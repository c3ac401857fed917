/*
 * Draws two sprites through a real OpenGL context and compares the pixels with crops that
 * ImageMagick cuts from the same sheet image. Each case clears the buffer, draws, flushes, writes
 * the read back rectangle to drawn.ppm, lets a shell command write crop.ppm beside it and counts
 * the differing pixels. Both cases share one context, one sheet and the fixture folder, so the
 * second overwrites the files of the first.
 */
#include "VolmFixtures.h"

#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "gr/gl1/GL.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/support/RealContext.h"
#include "support/LogCapture.h"
#include "support/Shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int W = 160;
const int H = 120;


// The w x h rectangle at (x, y) of the back buffer (top-left origin) as a binary PPM.
std::string readBack(int x, int y, int w, int h) {
  // Three bytes a pixel without row padding. The 15 pixel wide sprite has rows of 45 bytes, which
  // the default pack alignment of 4 would stretch to 48, past the end of this buffer.
  std::vector<unsigned char> rgb(size_t(w) * h * 3);
  gr::gl1::gl.Finish();
  gr::gl1::gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  // OpenGL counts y from the bottom: a 16 high sprite drawn at y = 30 starts at 120 - 30 - 16 =
  // 74.
  gr::gl1::gl.ReadPixels(x, H - y - h, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  // The bottom row comes first from OpenGL but last in a PPM, so the rows are appended in reverse.
  for (int row = h - 1; row >= 0; --row)
    ppm.append(reinterpret_cast<const char*>(&rgb[size_t(row) * w * 3]), size_t(w) * 3);
  return ppm;
}

// Sprites drawn 1:1 through the OpenGL context read back as ImageMagick's
// crop of the same sheet.
TEST(SpriteSheetReadbackTest, OneToOneDrawEqualsTheCropOfTheSheet) {
  TREB_NEED_DISPLAY();
  gametest::VolmFixtures fixtures("resources.json");
  ASSERT_TRUE(fixtures.made());
  grtest::RealContext real;
  ASSERT_TRUE(real.open(W, H, 0));
  gr::GL1_Context& context = real.context();
  support::LogCapture quiet;
  game::SpriteSheet sheet(&context, fixtures.path("sheet.dat").c_str());

  struct Case {
    const char* sprite;
    int x, y, w, h; // the sprite's rectangle in sheet.png
    int atX, atY;   // where its top-left corner is drawn
  } cases[] = {{"button", 64, 0, 32, 16, 20, 30}, {"odd", 3, 5, 15, 15, 101, 77}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sprite);
    context.clear(0xFF000000, true, true, true);
    ASSERT_TRUE(sheet.drawSprite(c.sprite, &context, c.atX, c.atY, game::TOP, game::LEFT));
    // readBack issues no flush of the context's batch, so it has to happen before the read.
    context.flushBatch();
    fixtures.write("drawn.ppm", readBack(c.atX, c.atY, c.w, c.h));
    std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
    int status = 0;
    std::string out = support::shellOutput("cd '" + fixtures.folder() +
                                               "' && convert sheet.png -crop " + size + "+" +
                                               std::to_string(c.x) + "+" + std::to_string(c.y) +
                                               " +repage -alpha off crop.ppm",
                                           &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(support::pixelsThatDiffer(fixtures.path("drawn.ppm"), fixtures.path("crop.ppm")), "0")
        << "pixels that differ";
  }
}

} // namespace
