/*
 * Checks how text is cut into lines for a given width, at three levels. The first test drives the
 * range-based wrap with a made-up width function, so it needs no font. The next two load the
 * fixture font into a registry: one checks UTF-8 lines and the error raised without a font, the
 * other runs both forms of wrap over the same texts and requires equal results. The last goes
 * through clipText, which leaves its lines and widest width in a Lua table. The checks for a
 * missing font must run before useFixtureFont makes one current.
 */
#include "texts/TextWrapper.h"
#include "texts/ClippedText.h"

#include "AppFixtures.h"
#include "SceneContext.h"
#include "game/Resources.h"
#include "lang/Exception.h"
#include "lang/UTFConverter.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "support/LogCapture.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Pixels of one code unit in the test's font: CJK 20, letters 10 ('W' 100),
// space 5, hyphen 4, each unit of a surrogate pair 7, line feed and
// zero-width space 0.
int unitWidth(char16_t c) {
  // Kana lie outside this range and get the default 10, so 語です measures 20 + 10 + 10 = 40.
  if (c >= 0x4E00 && c <= 0x9FFF)
    return 20;
  if (c == u'W')
    return 100;
  if (c == u' ')
    return 5;
  if (c == u'-')
    return 4;
  // A whole pair is 14. At width 25 a pair and a half (21) would fit, so the expected widest of 14
  // shows that no line ends inside a pair.
  if (c >= 0xD800 && c <= 0xDFFF)
    return 7;
  if (c == u'\n' || c == 0x200B)
    return 0;
  return 10;
}

// No comparison with NaN holds, so no unit counts as fitting. The expected result is the same as
// for width 0: a line still takes one unit, which keeps the wrapping moving forward.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// The scene fixtures' font (A 10, B 8, space 4, é 7), made current.
void useFixtureFont(game::Resources& resources) {
  support::LogCapture quiet;
  // The font is registered under its file name without the extension, and that is the name useFont
  // takes, so loading has to come first.
  resources.createBitmapFont("font.dat", false);
  resources.useFont("font");
}

TEST(TextWrapperTest, LinesOfEveryKindOfText) {
  // Spaces vanish only where the line breaks at them: "one     two" at 40 breaks after "one" (30)
  // and drops all five. A cut forced by width keeps what follows: in "WW a" at 50 each W (100)
  // gets its own line, and the last line is " a" with its space. Two bars in a row stand for an
  // empty line.
  struct Case {
    const char* what;
    std::u16string text;
    float maxWidth;
    std::u16string lines; // joined by '|'
    int widest;
  } cases[] = {
      {"narrower than the line", u"two words", 100, u"two words", 85},
      {"one word per line", u"two words", 60, u"two|words", 50},
      {"the spaces at a break are dropped", u"one     two", 40, u"one|two", 30},
      {"a trailing space", u"a ", 100, u"a", 10},
      {"after the hyphen", u"well-known", 60, u"well-|known", 50},
      {"the hyphen fits", u"well-known", 100, u"well-known", 94},
      {"line feeds", u"a\n\nb", 100, u"a||b", 10},
      {"empty", u"", 100, u"", 0},
      {"a word wider than the line", u"abcdefgh", 35, u"abc|def|gh", 30},
      {"Chinese, no spaces", u"中文没有空格", 50, u"中文|没有|空格", 40},
      {"Japanese with zero-width spaces", u"日本\u200B語です", 70, u"日本|語です", 40},
      {"surrogate pairs cut between pairs", u"😀😀😀", 30, u"😀😀|😀", 28},
      {"never inside a pair", u"😀😀😀", 25, u"😀|😀|😀", 14},
      {"a pair wider than the line", u"😀😀", 10, u"😀|😀", 14},
      {"a character wider than the line", u"WW a", 50, u"W|W| a", 100},
      {"width 0", u"ab", 0, u"a|b", 10},
      {"width 0 with a space", u"a b", 0, u"a| |b", 10},
      {"width 0 at a line feed", u"a\n\nb", 0, u"a||b", 10},
      {"negative width", u"ab", -5, u"a|b", 10},
      {"NaN width", u"ab\ncd", NaN, u"a|b|c|d", 10},
      {"infinite width", u"ab cd\nef", INFINITY, u"ab cd|ef", 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const unsigned short* units = reinterpret_cast<const unsigned short*>(c.text.data());
    int calls = 0;
    // Stands in for a font: it sums the units of a range, and also checks that wrap never asks for
    // one outside the text. The call count feeds the limit checked after the wrap.
    auto width = [&](int start, int count) {
      EXPECT_GE(start, 0);
      EXPECT_LE(start + count, int(c.text.size()));
      ++calls;
      int sum = 0;
      for (int i = start; i < start + count; ++i)
        sum += unitWidth(c.text[size_t(i)]);
      return sum;
    };
    lang::Array<TextWrapper::Line> lines;
    int widest = TextWrapper::wrap(units, int(c.text.size()), c.maxWidth, width, &lines);
    std::u16string joined;
    for (int i = 0; i < lines.size(); ++i) {
      if (i > 0)
        joined += u'|';
      // The end is exclusive, and dropped spaces lie between one line's end and the next start:
      // "two words" at 60 gives 0 to 3 and 4 to 9.
      joined += c.text.substr(size_t(lines[i].start), size_t(lines[i].end - lines[i].start));
    }
    EXPECT_TRUE(joined == c.lines) << "lines differ";
    EXPECT_EQ(widest, c.widest);
    EXPECT_LT(calls, 200) << "measured far too often";
  }
}

// Through the registry's font, UTF-8 in and out.
TEST(TextWrapperTest, WrapsWithTheCurrentFont) {
  const apptest::SceneFixtures& fixtures = apptest::SceneFixtures::shared();
  ASSERT_TRUE(fixtures.made());
  apptest::SceneContext context;
  game::Resources resources(&context);
  resources.setPath(fixtures.folder().c_str());
  lang::Array<lang::String> lines;
  // With no current font the wrap throws instead of measuring with width 0.
  EXPECT_EQ(support::thrown<lang::Exception>(
                [&] { TextWrapper::wrap(resources, "AB AB", 20.f, &lines); }),
            "No font is set while trying to get string width");
  useFixtureFont(resources);
  // A 10, B 8, space 4, é 7; tracking is not counted.
  EXPECT_EQ(TextWrapper::wrap(resources, "AB \xC3\xA9" "A\nB", 20.f, &lines), 18);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_STREQ(lines[0].c_str(), "AB");
  // The literal is split because a hex escape takes in all hex digits that follow, and the A would
  // become part of it.
  EXPECT_STREQ(lines[1].c_str(), "\xC3\xA9" "A");
  EXPECT_STREQ(lines[2].c_str(), "B");
}

// Measured from the font's width of each unit, the lines and the widest
// width are those that measuring every range with the registry's
// getStringWidth gives.
TEST(TextWrapperTest, UnitWidthsWrapAsTheFontMeasuresRanges) {
  const apptest::SceneFixtures& fixtures = apptest::SceneFixtures::shared();
  ASSERT_TRUE(fixtures.made());
  apptest::SceneContext context;
  game::Resources resources(&context);
  resources.setPath(fixtures.folder().c_str());
  useFixtureFont(resources);
  // At 10 pixels a letter this is 3000 wide with no place to break: one line at 1e9, 150 lines of
  // two at 20, and 300 lines at 0 or 9.
  const std::string longWord(300, 'A');
  const char* texts[] = {
      "AB BA-AB\nAAAA  B",
      "\xF0\x9F\x98\x80" "AB\xF0\x9F\x98\x80\xF0\x9F\x98\x80" "BA", // U+1F600
      "xy z A?B",                                                           // no glyphs
      "\xC3\xA9\xC3\xA9-\xC3\xA9 AAB\xE2\x80\x8B" "BBA\n\n",
      longWord.c_str(),
  };
  const float widths[] = {0.f, 9.f, 20.f, 25.f, 61.f, 1e9f, NaN};
  for (const char* utf8 : texts)
    for (float maxWidth : widths) {
      SCOPED_TRACE(std::string(utf8).substr(0, 20) + " in " + std::to_string(maxWidth));
      const lang::String text(utf8);
      lang::Array<lang::String> lines;
      const int widest = TextWrapper::wrap(resources, text, maxWidth, &lines);

      std::vector<unsigned char> bytes(2 * size_t(text.length()) + 2);
      // getBytes returns a count of bytes; half of it is the number of UTF-16 units, in which the
      // ranges below are counted.
      const int n = text.getBytes(bytes.data(), int(bytes.size()),
                                  lang::UTFConverter(lang::UTFConverter::UTF16LE)) / 2;
      std::vector<unsigned short> units(size_t(n) + 1);
      // The low byte comes first, so é arrives as E9 00 and becomes 0x00E9 whatever the byte order
      // of the machine.
      for (int i = 0; i < n; ++i)
        units[size_t(i)] =
            static_cast<unsigned short>(bytes[2 * size_t(i)] | bytes[2 * size_t(i) + 1] << 8);
      lang::Array<TextWrapper::Line> ranges;
      // The reference result: the same wrap, but with each range measured as a whole by the
      // registry.
      EXPECT_EQ(widest, TextWrapper::wrap(units.data(), n, maxWidth,
                                          [&](int start, int count) {
                                            return resources.getStringWidth(text, start, count);
                                          },
                                          &ranges));
      // Must stop the test on a mismatch, as the loop indexes both arrays with the same i.
      ASSERT_EQ(lines.size(), ranges.size());
      for (int i = 0; i < lines.size(); ++i) {
        const lang::String expected(&bytes[2 * size_t(ranges[i].start)],
                                    2 * (ranges[i].end - ranges[i].start),
                                    lang::UTFConverter(lang::UTFConverter::UTF16LE));
        EXPECT_STREQ(lines[i].c_str(), expected.c_str()) << "line " << i;
      }
    }
}

} // namespace

namespace {

// The lines and the widest width left in the scripts' table.
TEST(ClippedTextTest, LeavesTheLinesInTheTable) {
  const apptest::SceneFixtures& fixtures = apptest::SceneFixtures::shared();
  ASSERT_TRUE(fixtures.made());
  apptest::SceneContext context;
  game::Resources resources(&context);
  resources.setPath(fixtures.folder().c_str());
  lua::LuaState state;
  lua::LuaTable clipped(&state);
  // A marker value: still finding 7 after the exception shows that a failed call leaves the width
  // in the table untouched.
  clipped.setNumber("widestLine", 7.f);
  EXPECT_EQ(support::thrown<lang::Exception>(
                [&] { clipText(resources, "NO_SET", "AB", 100.f, clipped); }),
            "No font is set while trying to get string width");
  EXPECT_FLOAT_EQ(clipped.getNumber("widestLine"), 7.f);
  useFixtureFont(resources);
  // An unknown set gives the id itself.
  clipText(resources, "NO_SET", "AB BA A", 20.f, clipped);
  // "AB" is 18 and a following space and B would make 30, over the limit of 20, so each word gets
  // its own line. The lines are indexed from 1, as Lua arrays are.
  lua::LuaTable lines = clipped.getTable("lines");
  EXPECT_EQ(lines.size(), 3);
  EXPECT_STREQ(lines.getString(1).c_str(), "AB");
  EXPECT_STREQ(lines.getString(2).c_str(), "BA");
  EXPECT_STREQ(lines.getString(3).c_str(), "A");
  EXPECT_FLOAT_EQ(clipped.getNumber("widestLine"), 18.f);

  // A later call replaces the results of the one before: the three lines and the width 18 are
  // gone.
  clipText(resources, "NO_SET", "", 20.f, clipped);
  EXPECT_EQ(clipped.getTable("lines").size(), 0);
  EXPECT_FLOAT_EQ(clipped.getNumber("widestLine"), 0.f);
}

} // namespace
