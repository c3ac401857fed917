/*
 * Checks how a theme is read from the scripts' tables into a Theme. Each test compiles a Lua
 * source that fills the tables, calls readTheme with a theme's name and inspects the Theme through
 * its getters. The first test covers the defaults of layer entries and the reuse of one Theme for
 * a second read; the other covers the exceptions for missing data and what they leave behind.
 */
#include "drawing/ThemeTable.h"

#include "drawing/Theme.h"
#include "io/ByteArrayInputStream.h"
#include "lua/LuaException.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "support/LogCapture.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test gets a Lua state of its own, so globals set in one are absent in the other. The state
// is declared before the table that is built on it.
class ThemeTableTest : public ::testing::Test {
protected:
  // Globals assigned by the source become entries of tables, which is where readTheme looks them
  // up.
  void run(const std::string& source) {
    io::ByteArrayInputStream in(source.data(), int(source.size()));
    tables.compileSource(in);
  }

  support::LogCapture quiet;
  lua::LuaState state;
  lua::LuaTable tables{&state};
  Theme theme;
};

TEST_F(ThemeTableTest, LayersWithTheirDefaultsAndASecondThemeReplacingThem) {
  run(R"(
    episode4BGCranes = {startX = 8}
    blockTable = {themes = {
      city = {color = {r = 10, g = 20, b = 30}, groundColor = {r = 1, g = 2, b = 3},
              bgLayers = {{"", "sky"}, {"BG", "cranes", 0.5, 2, false}, {"BG", "odd", "x", nil, 1},
                          {"BG", "numeric", "0.5", "2", "false"},
                          "the list ends at the first entry that is no table", {"", "never"}},
              fgLayers = {{"FG", "grass"}, {"FG", "stones", 3}}},
      plain = {color = {r = 0, g = 0, b = 0}, groundColor = {r = 0, g = 0, b = 0},
               bgLayers = {}, fgLayers = {{"", "sand"}}}}}
  )");
  readTheme(tables, "city", &theme);
  EXPECT_FLOAT_EQ(theme.backgroundColour().g, 20.f);
  EXPECT_FLOAT_EQ(theme.groundColour().b, 3.f);
  // The step is startX over 16: 8 / 16 = 0.5.
  EXPECT_FLOAT_EQ(theme.cranesStep(), 0.5f);
  ASSERT_EQ(theme.backgroundLayers(), 4);
  // A field of the wrong type counts as missing and gives the default 1, 1 or true. Strings are
  // not converted: "0.5" and "2" still give 1, and "false" gives true.
  struct Want {
    const char *sheet, *sprite;
    float parallax, scale;
    bool tiled;
  } want[] = {{"", "sky", 1, 1, true}, {"BG", "cranes", 0.5f, 2, false}, {"BG", "odd", 1, 1, true},
                {"BG", "numeric", 1, 1, true}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    Theme::BackgroundLayer layer = theme.backgroundLayer(i);
    EXPECT_STREQ(layer.sheet.c_str(), want[i].sheet);
    EXPECT_STREQ(layer.sprite.c_str(), want[i].sprite);
    EXPECT_FLOAT_EQ(layer.parallax, want[i].parallax);
    EXPECT_FLOAT_EQ(layer.scale, want[i].scale);
    EXPECT_EQ(layer.tiled, want[i].tiled);
  }
  ASSERT_EQ(theme.foregroundLayers(), 2);
  EXPECT_STREQ(theme.foregroundSprite(1).c_str(), "stones");

  // Reading into the same Theme replaces its layers instead of appending: four background layers
  // become none, two foreground layers become one.
  readTheme(tables, "plain", &theme);
  EXPECT_EQ(theme.backgroundLayers(), 0);
  ASSERT_EQ(theme.foregroundLayers(), 1);
  EXPECT_STREQ(theme.foregroundSprite(0).c_str(), "sand");
}

TEST_F(ThemeTableTest, MissingDataIsTheTableGettersError) {
  run(R"(
    blockTable = {themes = {
      nocolour = {groundColor = {r = 1, g = 2, b = 3}, bgLayers = {}, fgLayers = {}},
      nogreen = {color = {r = 1, b = 3}, groundColor = {r = 1, g = 2, b = 3}, bgLayers = {}, fgLayers = {}},
      fine = {color = {r = 1, g = 2, b = 3}, groundColor = {r = 1, g = 2, b = 3},
              bgLayers = {{"", "sky"}}, fgLayers = {}}}}
  )");
  // One layer put in beforehand, so that a count of 1 after a failure shows the old layers were
  // kept.
  theme.addBackgroundLayer("", "kept", 1, 1, true);
  struct Case {
    const char* theme;
    const char* message;
    int layersAfter; // the layers are replaced once both colours are read
  } cases[] = {
      {"none", "Tried to get value none from table, but type was NIL instead of TABLE", 1},
      {"nocolour", "Tried to get value color from table, but type was NIL instead of TABLE", 1},
      {"nogreen", "Tried to get value g from table, but type was NIL instead of NUMBER", 1},
      {"fine", "Tried to get value episode4BGCranes from table, but type was NIL instead of TABLE", 0},
  };
  // All cases share one Theme, so "fine" has to be last. It has both colours, so the old layer is
  // cleared, and then the lookup of episode4BGCranes throws before "sky" is added, leaving 0.
  for (const Case& c : cases) {
    EXPECT_EQ(support::thrown<lua::LuaException>([&] { readTheme(tables, c.theme, &theme); }),
              c.message)
        << c.theme;
    EXPECT_EQ(theme.backgroundLayers(), c.layersAfter) << c.theme;
  }
}

} // namespace
