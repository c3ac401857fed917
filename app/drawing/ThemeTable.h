#ifndef APP_DRAWING_THEMETABLE_H
#define APP_DRAWING_THEMETABLE_H

#include "lang/String.h"

namespace lua {
class LuaTable;
}
class Theme;

// Sets theme from the scripts' data in tables (the script host's table):
// blockTable.themes[name] with the tables color and groundColor (numbers
// r, g, b) and the lists bgLayers ({sheet, sprite, parallax = 1, scale = 1,
// tiled = true}) and fgLayers ({sheet, sprite}), read while entries are
// tables; the step of the first untiled layer from episode4BGCranes.startX.
// A missing table or value throws the table getter's type error; the layers
// are replaced only once both colours are read.
void readTheme(const lua::LuaTable& tables, const lang::String& name, Theme* theme);

#endif
