#ifndef GAME_IFONT_H
#define GAME_IFONT_H

#include "lang/Object.h"
#include "lang/String.h"

namespace gr {
class Context;
}

namespace game {

// A font that draws and measures UTF-8 text as UTF-16 code units. start and
// count address code units; anchors are game::VerticalAnchor and
// game::HorizontalAnchor codes, where the vertical ones other than TOP,
// VCENTER and BOTTOM mean the baseline.
class IFont : public lang::Object {
public:
  // Draws code units start to start + count - 1 (the count is cut to the text).
  virtual void drawString(gr::Context* context, const lang::String& text, int start, int count,
                          float x, float y, int vertical, int horizontal) = 0;
  // The whole text.
  virtual void drawString(gr::Context* context, const lang::String& text, float x, float y,
                          int vertical, int horizontal) = 0;
  // The text without the characters that the font cannot draw.
  virtual lang::String stripMissingGlyphs(const lang::String& text) = 0;
  // Pixels that the code units take, tracking not included.
  virtual int getStringWidth(const lang::String& text, int start, int count) = 0;
  virtual int getMaxAscending() = 0;
  virtual int getMaxDescending() = 0;
  virtual int getLeading() = 0;
  virtual int getTracking() = 0;
  // The width of each of count UTF-16 code units, 0 for a unit without a
  // glyph: the width of a range is the sum of its units' widths. For callers
  // that measure many ranges of one text (converting it once).
  virtual void getUnitWidths(const unsigned short* units, int count, int* widths) = 0;
};

} // namespace game

#endif
