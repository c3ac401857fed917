#include "drawing/ThemeTable.h"

#include "drawing/Theme.h"
#include "lua/LuaTable.h"

namespace {

Theme::Colour colour(const lua::LuaTable& t) {
  return Theme::Colour{t.getNumber("r"), t.getNumber("g"), t.getNumber("b")};
}

} // namespace

void readTheme(const lua::LuaTable& tables, const lang::String& name, Theme* theme) {
  lua::LuaTable data = tables.getTable("blockTable").getTable("themes").getTable(name);
  Theme::Colour background = colour(data.getTable("color"));
  Theme::Colour ground = colour(data.getTable("groundColor"));
  theme->setColours(background, ground);
  theme->clear();
  theme->setCranesStart(tables.getTable("episode4BGCranes").getNumber("startX"));

  lua::LuaTable bg = data.getTable("bgLayers");
  for (int i = 1; bg.isTable(i); ++i) {
    lua::LuaTable entry = bg.getTable(i);
    theme->addBackgroundLayer(entry.getString(1), entry.getString(2),
                              entry.isNumber(3) ? entry.getNumber(3) : 1.f,
                              entry.isNumber(4) ? entry.getNumber(4) : 1.f,
                              entry.isBoolean(5) ? entry.getBoolean(5) : true);
  }
  lua::LuaTable fg = data.getTable("fgLayers");
  for (int i = 1; fg.isTable(i); ++i) {
    lua::LuaTable entry = fg.getTable(i);
    theme->addForegroundLayer(entry.getString(1), entry.getString(2));
  }
}
