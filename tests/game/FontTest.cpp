/*
 * Checks how game::BitmapFont loads, measures, draws and filters text. The fixture files are set
 * up once for the suite, while each test gets its own font and recording context. Text goes in as
 * UTF-8 but is handled in UTF-16 units, so start and count index units, not bytes or characters.
 * Draws pile up in context.draws, so a test that draws several times must clear it before each
 * case. A character without a glyph counts as width 0 when measured, is dropped when stripping,
 * and throws when drawn.
 */
#include "support/RecordingContext.h"
#include "VolmFixtures.h"

#include "game/BitmapFont.h"
#include "game/Sprite.h"
#include "lang/Exception.h"
#include "support/LogCapture.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using gametest::RecordingContext;

namespace {

// U+1F600 as UTF-8: the surrogate units 0xD83D 0xDE00, both glyphs of the font.
const char kSmile[] = "\xf0\x9f\x98\x80";
const char kEAcute[] = "\xc3\xa9"; // one unit, 233

// The font is made with a pointer to the context, so context is declared first: members are
// destroyed in reverse order and the font goes before it.
class FontTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { fixtures_ = new gametest::VolmFixtures("resources.json"); }
  static void TearDownTestSuite() {
    delete fixtures_;
    fixtures_ = nullptr;
  }
  void SetUp() override {
    // A failed assertion here makes gtest skip the test body, so no test runs with a null font.
    ASSERT_TRUE(fixtures_->made());
    support::LogCapture quiet;
    font = new game::BitmapFont(&context, path("font.dat"));
  }

  static lang::String path(const std::string& name) { return fixtures_->path(name).c_str(); }

  // Where each glyph of a draw landed, as "x,y" pairs.
  std::vector<std::string> positions() const {
    std::vector<std::string> at;
    for (const gametest::DrawCall& d : context.draws)
      at.push_back(std::to_string(int(d.x)) + "," + std::to_string(int(d.y)));
    return at;
  }

  static gametest::VolmFixtures* fixtures_;
  RecordingContext context;
  lang::Ptr<game::BitmapFont> font;
};

gametest::VolmFixtures* FontTest::fixtures_ = nullptr;

TEST_F(FontTest, MetricsFromEitherForm) {
  for (const char* name : {"font.dat", "font_legacy.dat"}) {
    SCOPED_TRACE(name);
    support::LogCapture log;
    lang::Ptr<game::BitmapFont> f = new game::BitmapFont(&context, path(name));
    // Baselines 12, 10, 12, 9, 9; heights 16, 11, 12, 9, 9.
    EXPECT_EQ(f->getMaxAscending(), 12);
    // The descent is the greatest height minus baseline: 16 - 12 = 4 for A, against 11 - 10 = 1
    // for B and 0 for the others.
    EXPECT_EQ(f->getMaxDescending(), 4);
    EXPECT_EQ(f->getLeading(), 3);
    EXPECT_EQ(f->getTracking(), 2);
    game::Sprite* a = f->getGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->pivotX(), 0);
    // The vertical pivot is the glyph's baseline, which is what lets glyphs of different heights
    // stand on one line.
    EXPECT_EQ(a->pivotY(), 12);
    EXPECT_EQ(a->sheet(), f->sheet());
    EXPECT_EQ(f->sheet()->getSprite("65"), a) << "glyphs are named by their code";
    EXPECT_EQ(f->getGlyph('C'), nullptr);
    EXPECT_EQ(context.imagesMade.back(), fixtures_->path("glyphs.png"));
    // Only the chunked form logs its glyphs.
    bool chunked = std::string(name) == "font.dat";
    EXPECT_EQ(log.count("font filename: " + std::string(path(name).c_str()) + "\n"), chunked ? 1 : 0);
    EXPECT_EQ(log.count("char: 0x41 (A), size: 10x16, pos: (0,0)\n"), chunked ? 1 : 0);
    EXPECT_EQ(log.countContaining("char: 0x"), chunked ? 5 : 0);
  }
}

// The glyph log shows a code's character in UTF-8, or the code alone when
// the character has nothing to show.
TEST_F(FontTest, TheGlyphLogShowsCharactersInUtf8) {
  // The constructor writes the glyph log, so the capture has to be in place before the font is
  // made.
  support::LogCapture log;
  lang::Ptr<game::BitmapFont> f = new game::BitmapFont(&context, path("font_codes.dat"));
  EXPECT_EQ(log.count("char: 0xe9 (\xc3\xa9), size: 1x1, pos: (0,0)\n"), 1);
  EXPECT_EQ(log.count("char: 0x20ac (\xe2\x82\xac), size: 2x1, pos: (0,0)\n"), 1);
  // A line feed is a control character and a lone surrogate has no UTF-8 form, so both are logged
  // as the code alone.
  EXPECT_EQ(log.count("char: 0x0a, size: 3x1, pos: (0,0)\n"), 1);
  EXPECT_EQ(log.count("char: 0xd83d, size: 4x1, pos: (0,0)\n"), 1);
}

// A is 10 wide and B 8, so "AB" is 18 without the tracking of 2; x has no glyph and adds 0. A
// count past the end is cut, but a negative start gives 0 and is not moved up to 0. The accented
// letter is one unit, so start 1 is already its end, although it takes two bytes.
TEST_F(FontTest, WidthsLeaveOutTracking) {
  struct Case {
    std::string text;
    int start, count, width;
  } cases[] = {
      {"AB", 0, INT_MAX, 18}, {"AB", 1, 1, 8},       {"AB", 1, 100, 8}, {"AB", 0, -3, 0},
      {"AB", 2, 5, 0},        {"AB", 3, 1, 0},       {"AB", -1, 2, 0},  {"AxB", 0, INT_MAX, 18},
      {kEAcute, 0, INT_MAX, 7}, {kEAcute, 1, 1, 0},  {kSmile, 0, INT_MAX, 11},
      {kSmile, 1, 1, 6},      {"", 0, INT_MAX, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.start) + " " + std::to_string(c.count));
    EXPECT_EQ(font->getStringWidth(c.text.c_str(), c.start, c.count), c.width);
  }
  // Unit by unit: A, a unit without a glyph, é, the two halves of a pair.
  const unsigned short units[] = {'A', 'x', 0xE9, 0xD83D, 0xDE00};
  // The -1 shows up any entry left unwritten; a unit without a glyph must be set to 0.
  int widths[5] = {-1, -1, -1, -1, -1};
  font->getUnitWidths(units, 5, widths);
  EXPECT_EQ(std::vector<int>(widths, widths + 5), (std::vector<int>{10, 0, 7, 5, 6}));
}

// Vertical alignment uses the line height 12 + 4 = 16: VCENTER starts the line at 100 - 8 = 92,
// BOTTOM at 100 - 16 = 84. Horizontal alignment uses the width without tracking, 18: RIGHT starts
// at 82, HCENTER at 91. The pair's second half follows at 100 + 5 + 2 = 107.
TEST_F(FontTest, DrawingAdvancesByWidthAndTracking) {
  struct Case {
    std::string text;
    int vertical, horizontal;
    std::vector<std::string> at; // x,y of each glyph's top-left corner
  } cases[] = {
      // A stands on the baseline 12 below its top, B 10 below; 10 + 2 tracking apart.
      {"AB", game::TOP, game::LEFT, {"100,100", "112,102"}},
      {"AB", game::BASELINE, game::LEFT, {"100,88", "112,90"}},
      {"AB", game::VPIVOT, game::HPIVOT, {"100,88", "112,90"}},
      {"AB", game::VCENTER, game::LEFT, {"100,92", "112,94"}},
      {"AB", game::BOTTOM, game::LEFT, {"100,84", "112,86"}},
      {"AB", game::TOP, game::RIGHT, {"82,100", "94,102"}},
      {"AB", game::TOP, game::HCENTER, {"91,100", "103,102"}},
      {kSmile, game::BASELINE, game::LEFT, {"100,91", "107,91"}},
      {"", game::TOP, game::LEFT, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.vertical) + "/" + std::to_string(c.horizontal));
    context.draws.clear();
    font->drawString(&context, c.text.c_str(), 100, 100, c.vertical, c.horizontal);
    EXPECT_EQ(positions(), c.at);
  }
  // The surrogate units are drawn as their own glyphs: 0xD83D is at x 25 of the 64 x 16 image.
  context.draws.clear();
  // A count of 1 splits the pair and draws its first unit alone.
  font->drawString(&context, kSmile, 0, 1, 0, 0, game::TOP, game::LEFT);
  ASSERT_EQ(context.draws.size(), 1u);
  // The corners run top left, top right, bottom left, bottom right: x from 25 to 30 of 64 and y
  // from 0 to 9 of 16.
  const float expected[8] = {25 / 64.f, 0, 30 / 64.f, 0, 25 / 64.f, 9 / 16.f, 30 / 64.f, 9 / 16.f};
  for (int i = 0; i < 8; ++i)
    EXPECT_FLOAT_EQ(context.draws[0].uv[i], expected[i]);
  EXPECT_EQ(context.draws[0].width, 5);
  EXPECT_EQ(context.draws[0].height, 9);
}

// The first character drawn takes the origin, so B alone lands at x 100, not 112. Its y is still
// 102, because TOP measures from the font's greatest ascent, 12, and B rises only 10. With start
// -1 nothing is drawn, even though the count of 3 would reach into the text.
TEST_F(FontTest, RangesAreCutToTheText) {
  struct Case {
    int start, count;
    std::vector<std::string> at;
  } cases[] = {
      {1, INT_MAX, {"100,102"}}, {0, 1, {"100,100"}}, {2, 1, {}}, {3, 1, {}}, {-1, 3, {}}, {0, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.count));
    context.draws.clear();
    font->drawString(&context, "AB", c.start, c.count, 100, 100, game::TOP, game::LEFT);
    EXPECT_EQ(positions(), c.at);
  }
}

// Glyphs are looked up as drawing goes along, so those before the missing one are already on the
// context when the exception leaves. In the last case A and the two surrogates make 3 draws. The
// message gives the code in decimal: 0x20AC is 8364.
TEST_F(FontTest, MissingGlyphThrowsAfterTheGlyphsBeforeIt) {
  struct Case {
    std::string text;
    size_t drawn;
    int code;
  } cases[] = {{"ABx", 2, 'x'}, {"\xe2\x82\xac", 0, 8364}, {std::string("A") + kSmile + "\xe2\x82\xac", 3, 8364}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    context.draws.clear();
    EXPECT_EQ(support::thrown<lang::Exception>(
                  [&] { font->drawString(&context, c.text.c_str(), 0, 0, game::TOP, game::LEFT); }),
              "Trying to draw character not present in font: " + std::to_string(c.code));
    EXPECT_EQ(context.draws.size(), c.drawn);
  }
}

// Stripping works unit by unit; the pair survives whole because both halves have glyphs, and the
// result is turned back into UTF-8.
TEST_F(FontTest, StripKeepsTheDrawableCharacters) {
  struct Case {
    std::string text, kept;
  } cases[] = {
      {std::string("AxB\xe2\x82\xac") + kSmile + kEAcute, std::string("AB") + kSmile + kEAcute},
      {"xyz", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(std::string(font->stripMissingGlyphs(c.text.c_str()).c_str()), c.kept);
  }
}

TEST_F(FontTest, TextLargerThanTheScratchArena) {
  // 40000 characters need 80002 bytes of UTF-16, more than the 64 KB arena holds.
  std::string text(40000, 'A');
  // 40000 glyphs of width 10, with no tracking added.
  EXPECT_EQ(font->getStringWidth(text.c_str(), 0, INT_MAX), 400000);
  EXPECT_EQ(font->getStringWidth(text.c_str(), 39999, INT_MAX), 10);
  std::string mixed = text + "x";
  EXPECT_EQ(std::string(font->stripMissingGlyphs(mixed.c_str()).c_str()), text);
  // Only the last two characters remain from 39998, and the second starts at 10 + 2 = 12.
  font->drawString(&context, text.c_str(), 39998, INT_MAX, 0, 0, game::TOP, game::LEFT);
  EXPECT_EQ(positions(), (std::vector<std::string>{"0,0", "12,0"}));
  // The arena is whole again afterwards.
  EXPECT_EQ(font->getStringWidth("AB", 0, INT_MAX), 18);
}

// The second chunk replaces the first as a whole and nothing is merged: A is gone, and metrics,
// sheet and image all come from the later font.
TEST_F(FontTest, LaterFontChunkReplacesTheEarlier) {
  support::LogCapture quiet;
  lang::Ptr<game::BitmapFont> f = new game::BitmapFont(&context, path("two_fonts.dat"));
  EXPECT_EQ(f->getGlyph('A'), nullptr);
  ASSERT_NE(f->getGlyph('B'), nullptr);
  EXPECT_EQ(f->getMaxAscending(), 2);
  EXPECT_EQ(f->getMaxDescending(), 2);
  EXPECT_EQ(f->getLeading(), 4);
  EXPECT_EQ(f->getTracking(), 5);
  EXPECT_EQ(f->getGlyph('B')->sheet(), f->sheet());
  EXPECT_EQ(context.imagesMade.back(), fixtures_->path("other/glyphs.png"));
  context.draws.clear();
  f->drawString(&context, "BB", 0, 0, game::TOP, game::LEFT);
  ASSERT_EQ(context.draws.size(), 2u);
  EXPECT_EQ(context.draws[0].image, fixtures_->path("other/glyphs.png"));
  // The step of 8 includes the new tracking of 5, which leaves 3 for the width of B.
  EXPECT_EQ(context.draws[1].x, 8);
}

} // namespace
