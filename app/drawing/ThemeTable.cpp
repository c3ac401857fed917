/*
 * Copies one named theme from the script's tables into a Theme, replacing its colours, layers and
 * cranes start. Both layer lists are read from index 1 up to the first entry that is not a table,
 * so a gap hides what follows it.
 */
#include "drawing/ThemeTable.h"

#include "drawing/Theme.h"
#include "lua.h"
#include "lua/LuaTable.h"

namespace {

Theme::Colour colour(const lua::LuaTable& t) {
  return Theme::Colour{t.getNumber("r"), t.getNumber("g"), t.getNumber("b")};
}

// t[index] when it is a number (a numeric string is not), else 1.
float factorOrOne(const lua::LuaTable& t, int index) {
  return t.getType(index) == LUA_TNUMBER ? t.getNumber(index) : 1.f;
}

} // namespace

void readTheme(const lua::LuaTable& tables, const lang::String& name, Theme* theme) {
  lua::LuaTable data = tables.getTable("blockTable").getTable("themes").getTable(name);
  Theme::Colour background = colour(data.getTable("color"));
  Theme::Colour ground = colour(data.getTable("groundColor"));
  theme->setColours(background, ground);
  // Without this the layers of the theme read before would stay in front of the new ones in the
  // lists.
  theme->clear();
  // Comes from a table beside blockTable, so it is the same for each theme name.
  theme->setCranesStart(tables.getTable("episode4BGCranes").getNumber("startX"));

  lua::LuaTable bg = data.getTable("bgLayers");
  for (int i = 1; bg.isTable(i); ++i) {
    lua::LuaTable entry = bg.getTable(i);
    // An entry with only sheet and sprite gets parallax 1, scale 1 and tiling.
    theme->addBackgroundLayer(entry.getString(1), entry.getString(2),
                              factorOrOne(entry, 3), factorOrOne(entry, 4),
                              entry.isBoolean(5) ? entry.getBoolean(5) : true);
  }
  lua::LuaTable fg = data.getTable("fgLayers");
  for (int i = 1; fg.isTable(i); ++i) {
    lua::LuaTable entry = fg.getTable(i);
    theme->addForegroundLayer(entry.getString(1), entry.getString(2));
  }
}
