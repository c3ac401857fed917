// The sample game's pictures and fonts as the engine draws them, read back
// from OpenGL on Mesa: soft edges blend as their colour over what lies
// beneath, and a line of text ends where its measured width says.
#include "game/BitmapFont.h"
#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "gr/gl1/GL.h"
#include "gr/support/RealContext.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "support/LogCapture.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int W = 1600;
const int H = 160;
const unsigned BACKGROUND = 0xFF4A78B4; // a sky blue

// The background as ImageMagick's colour "#RRGGBB".
std::string backgroundHex() {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", BACKGROUND & 0xFFFFFF);
  return text;
}

std::string sample(const std::string& name) { return std::string(TREB_SAMPLE_FOLDER "/") + name; }

// The frame so far as a binary PPM.
std::string frame() {
  std::vector<unsigned char> rgb = grtest::readPixels(W, H, GL_RGB);
  return "P6\n" + std::to_string(W) + " " + std::to_string(H) + "\n255\n" +
         std::string(rgb.begin(), rgb.end());
}

// ImageMagick's offset "+X+Y", and its geometry "WxH+X+Y".
std::string offset(int x, int y) {
  char text[32];
  std::snprintf(text, sizeof text, "%+d%+d", x, y);
  return text;
}
std::string geometry(int w, int h, int x, int y) {
  return std::to_string(w) + "x" + std::to_string(h) + offset(x, y);
}

// Every picture of the sample is saved premultiplied: no colour channel
// above its alpha (a plain-alpha file has its full colour at every soft
// edge), as ImageMagick reads the files.
TEST(SampleArtTest, EveryPictureIsSavedPremultiplied) {
  const char* pictures[] = {"images/INGAME_BLOCKS.png", "images/INGAME_BIRDS_1.png",
                            "images/PARTICLES.png",     "images/THEME_MEADOW.png",
                            "images/THEME_DESERT.png",  "images/THEME_DUSK.png",
                            "fonts/font.png",           "fonts/big.png"};
  for (const char* picture : pictures) {
    SCOPED_TRACE(picture);
    int status = 0;
    const std::string rgba =
        support::shellOutput("convert '" + sample(picture) + "' -depth 8 rgba:-", &status, false);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(rgba.size() % 4, 0u);
    int soft = 0, above = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(&rgba[i]);
      soft += p[3] > 0 && p[3] < 255;
      above += std::max(p[0], std::max(p[1], p[2])) > p[3];
    }
    EXPECT_GT(soft, 0) << "no soft edges to check";
    EXPECT_EQ(above, 0) << "pixels with a colour above their alpha";
  }
}

// A window on Mesa with the sample's two fonts.
class SampleArtReadbackTest : public grtest::RealContextTest {
protected:
  SampleArtReadbackTest() : RealContextTest(W, H) {}

  void prepare() override {
    support::LogCapture quiet;
    font = new game::BitmapFont(&context(), sample("fonts/font.dat").c_str());
    big = new game::BitmapFont(&context(), sample("fonts/big.dat").c_str());
  }

  lang::Ptr<game::BitmapFont> font, big;
};

// Every sheet of single sprites keeps a transparent gutter of 2 pixels
// around each sprite, toward its neighbours and the sheet's edges: a
// filtered draw (a scale other than 1) reads a texel past the sprite's edge,
// and with the textures repeating, past the sheet's edge the opposite one.
TEST_F(SampleArtReadbackTest, SingleSpritesKeepATransparentGutter) {
  const int GUTTER = 2;
  support::LogCapture quiet;
  for (const char* name : {"INGAME_BLOCKS", "INGAME_BIRDS_1", "PARTICLES"}) {
    SCOPED_TRACE(name);
    game::SpriteSheet sheet(&context(), sample(std::string("images/") + name + ".dat").c_str());
    int status = 0;
    const std::string png = sample(std::string("images/") + name + ".png");
    const std::string size =
        support::shellOutput("identify -format '%w %h' '" + png + "'", &status, false);
    ASSERT_EQ(status, 0);
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(size.c_str(), "%d %d", &w, &h), 2) << size;
    const std::string alpha =
        support::shellOutput("convert '" + png + "' -alpha extract -depth 8 gray:-", &status, false);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(alpha.size(), size_t(w) * size_t(h));

    struct Box {
      std::string name;
      int x, y, w, h;
    };
    std::vector<Box> boxes;
    for (game::SpriteSheet::Sprites::ConstIterator it(sheet.sprites()); it.next();) {
      const game::Sprite& s = *it.value();
      boxes.push_back({it.key().c_str(), s.x(), s.y(), s.width(), s.height()});
    }
    ASSERT_GT(boxes.size(), 1u);
    std::vector<bool> inside(alpha.size(), false);
    for (const Box& b : boxes) {
      EXPECT_TRUE(b.x >= GUTTER && b.y >= GUTTER && b.x + b.w <= w - GUTTER &&
                  b.y + b.h <= h - GUTTER)
          << b.name << " at " << geometry(b.w, b.h, b.x, b.y) << " in a sheet of " << w << "x"
          << h;
      for (const Box& o : boxes) {
        if (&o < &b) {
          EXPECT_TRUE(o.x >= b.x + b.w + GUTTER || b.x >= o.x + o.w + GUTTER ||
                      o.y >= b.y + b.h + GUTTER || b.y >= o.y + o.h + GUTTER)
              << b.name << " at " << geometry(b.w, b.h, b.x, b.y) << " and " << o.name << " at "
              << geometry(o.w, o.h, o.x, o.y);
        }
      }
      for (int y = std::max(0, b.y); y < std::min(h, b.y + b.h); ++y)
        for (int x = std::max(0, b.x); x < std::min(w, b.x + b.w); ++x)
          inside[size_t(y) * w + x] = true;
    }
    // No sprite's painting spills out of its rectangle.
    int spilled = 0;
    for (size_t i = 0; i < alpha.size(); ++i)
      spilled += !inside[i] && alpha[i] != 0;
    EXPECT_EQ(spilled, 0) << "pixels outside every sprite that are not transparent";
  }
}

// Every glyph cell of the sample's fonts lies inside its atlas, and the
// space's cell is empty: a cell past the atlas's edge reads the opposite
// edge's glyphs, and the space then draws marks between words.
TEST_F(SampleArtReadbackTest, GlyphCellsLieInTheirAtlasAndTheSpaceIsEmpty) {
  for (auto [font, png] : {std::pair<game::BitmapFont*, const char*>{font, "fonts/font.png"},
                           {big, "fonts/big.png"}}) {
    SCOPED_TRACE(png);
    int status = 0;
    const std::string size =
        support::shellOutput("identify -format '%w %h' '" + sample(png) + "'", &status, false);
    ASSERT_EQ(status, 0);
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(size.c_str(), "%d %d", &w, &h), 2) << size;
    for (unsigned short code = 32; code < 256; ++code) {
      const game::Sprite* g = font->getGlyph(code);
      if (g) {
        EXPECT_TRUE(g->x() >= 0 && g->y() >= 0 && g->x() + g->width() <= w &&
                    g->y() + g->height() <= h)
            << "glyph " << code << " at " << geometry(g->width(), g->height(), g->x(), g->y());
      }
    }
    const game::Sprite* space = font->getGlyph(' ');
    ASSERT_NE(space, nullptr);
    const std::string alpha = support::shellOutput(
        "convert '" + sample(png) + "' -crop " +
            geometry(space->width(), space->height(), space->x(), space->y()) +
            " +repage -alpha extract -format '%[fx:maxima]' info:",
        &status, false);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(alpha, "0") << "the space's cell holds ink";
  }
}

// Sprites and glyphs of the sample drawn 1:1 over the background, against
// ImageMagick's blend of the source image's crops: a picture of a known
// colour (the dust, the white glyphs) must come out as that colour laid over
// the background by the source's alpha, and any picture as its premultiplied
// pixels added to the background kept by one minus their alpha.
TEST_F(SampleArtReadbackTest, SoftEdgesBlendAsTheirColourOverTheBackground) {
  gr::GL1_Context& context = this->context();
  support::TempFolder work;
  support::LogCapture quiet;
  game::SpriteSheet particles(&context, sample("images/PARTICLES.dat").c_str());
  game::SpriteSheet stones(&context, sample("images/INGAME_BIRDS_1.dat").c_str());

  struct Case {
    const char* what;
    game::SpriteSheet* sheet; // a sprite of this sheet, or
    game::BitmapFont* font;   // a glyph of this font
    const char* name;         // the sprite's name or the glyph's character
    const char* source;       // the image file in the sample
    const char* colour;       // the picture's one colour; null: any colours
  } cases[] = {
      {"dust at alpha 0xC0", &particles, nullptr, "dust1", "images/PARTICLES.png", "#E8E0D0"},
      {"dust at alpha 0x30", &particles, nullptr, "dust4", "images/PARTICLES.png", "#E8E0D0"},
      {"the stone's rim", &stones, nullptr, "stone", "images/INGAME_BIRDS_1.png", nullptr},
      {"the puff", &stones, nullptr, "BIRD_SPECIAL", "images/INGAME_BIRDS_1.png", "#FFFFFF"},
      {"the small font's i", nullptr, font, "i", "fonts/font.png", "#FFFFFF"},
      {"the small font's j", nullptr, font, "j", "fonts/font.png", "#FFFFFF"},
      {"the big font's a", nullptr, big, "a", "fonts/big.png", "#FFFFFF"},
  };
  const int atX = 37, atY = 21;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    context.clear(BACKGROUND, true, true, true);
    const game::Sprite* sprite =
        c.sheet ? c.sheet->getSprite(c.name)
                : c.font->getGlyph(static_cast<unsigned char>(c.name[0]));
    ASSERT_NE(sprite, nullptr);
    if (c.sheet) {
      c.sheet->drawSprite(c.name, &context, atX, atY, game::TOP, game::LEFT);
    } else {
      // Every glyph of the sample's fonts stands on the font's own ascent.
      ASSERT_EQ(sprite->pivotY(), c.font->getMaxAscending());
      c.font->drawString(&context, c.name, atX, atY, game::TOP, game::LEFT);
    }
    context.flushBatch();
    work.write("drawn.ppm", frame());

    // The source's crop where the sprite was drawn, transparent elsewhere;
    // then the picture of the one colour with the crop's alpha laid over
    // the background (ImageMagick's "over" takes colours without alpha
    // multiplied in), or the background times one minus the crop's alpha
    // plus the crop's stored colours.
    const std::string size = " -size " + std::to_string(W) + "x" + std::to_string(H);
    const std::string crop = " \\(" + size + " xc:none \\( '" + sample(c.source) + "' -crop " +
                             geometry(sprite->width(), sprite->height(), sprite->x(), sprite->y()) +
                             " +repage \\) -geometry " + offset(atX, atY) +
                             " -compose copy -composite +geometry";
    const std::string blend =
        c.colour ? size + " xc:'" + backgroundHex() + "' \\(" + size + " xc:'" + c.colour + "'" +
                       crop + " -alpha extract \\) -alpha off -compose copy_opacity -composite" +
                       " \\) -compose over -composite"
                 : size + " xc:'" + backgroundHex() + "'" + crop +
                       " -alpha extract -negate \\) -compose multiply -composite" + crop +
                       " -alpha off \\) -compose plus -composite";
    const std::string command = "cd '" + work.path() + "' && convert" + blend +
                                " -alpha off -depth 8 expected.ppm";
    int status = 0;
    std::string out = support::shellOutput(command, &status);
    ASSERT_EQ(status, 0) << command << "\n" << out;
    // The premultiplied file rounds its colours to 8 bits, and so does the blend.
    EXPECT_EQ(support::pixelsThatDiffer(work / "drawn.ppm", work / "expected.ppm", "1.2%"), "0")
        << "pixels that differ";
  }
}

// Each font of the sample measures a line as far as drawing it moves the
// pen: the line drawn twice in a row is the line drawn, and drawn again at
// its measured width further on; right-aligned, no ink passes the anchor,
// and left-aligned none passes the measured width.
TEST_F(SampleArtReadbackTest, ALineEndsAtItsMeasuredWidth) {
  gr::GL1_Context& context = this->context();

  struct Case {
    game::BitmapFont* font;
    const char* line;
  } cases[] = {
      {font, "Click to continue"},
      {font, "Stones 2   Score 12345"},
      {font, "H\xC3\xA4m\xC3\xA4r\xC3\xA4linnake (M) j"},
      {big, "Trebuchet"},
      {big, "Level over"},
  };
  const int x0 = 11, y0 = 9;
  // Columns of the frame's ink: the first and one past the last; (W, 0) for none.
  auto inkColumns = [&](const std::vector<unsigned char>& rgb, int* first, int* end) {
    *first = W, *end = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const unsigned char* p = &rgb[3 * size_t(y * W + x)];
        if (p[0] != (BACKGROUND >> 16 & 0xFF) || p[1] != (BACKGROUND >> 8 & 0xFF) ||
            p[2] != (BACKGROUND & 0xFF))
          *first = std::min(*first, x), *end = std::max(*end, x + 1);
      }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const lang::String line(c.line);
    const int width = c.font->getStringWidth(line, 0, 1 << 30);
    ASSERT_LT(x0 + 2 * width, W);

    context.clear(BACKGROUND, true, true, true);
    c.font->drawString(&context, (std::string(c.line) + c.line).c_str(), x0, y0, game::TOP,
                       game::LEFT);
    context.flushBatch();
    const std::vector<unsigned char> twice = grtest::readPixels(W, H, GL_RGB);

    context.clear(BACKGROUND, true, true, true);
    c.font->drawString(&context, line, x0, y0, game::TOP, game::LEFT);
    context.flushBatch();
    const std::vector<unsigned char> once = grtest::readPixels(W, H, GL_RGB);
    c.font->drawString(&context, line, float(x0 + width), y0, game::TOP, game::LEFT);
    context.flushBatch();
    const std::vector<unsigned char> measured = grtest::readPixels(W, H, GL_RGB);
    int differ = 0;
    for (size_t i = 0; i < twice.size(); i += 3)
      differ += twice[i] != measured[i] || twice[i + 1] != measured[i + 1] ||
                twice[i + 2] != measured[i + 2];
    EXPECT_EQ(differ, 0) << "pixels that differ";

    int first = 0, end = 0;
    inkColumns(once, &first, &end);
    EXPECT_GE(first, x0);
    EXPECT_LE(end, x0 + width);
    EXPECT_GT(end, x0 + width - 4) << "the line ends short of its width";

    context.clear(BACKGROUND, true, true, true);
    const int right = W - 23;
    c.font->drawString(&context, line, float(right), y0, game::TOP, game::RIGHT);
    context.flushBatch();
    inkColumns(grtest::readPixels(W, H, GL_RGB), &first, &end);
    EXPECT_GE(first, right - width);
    EXPECT_LE(end, right);
  }
}

} // namespace
