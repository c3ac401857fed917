#ifndef GAME_BITMAPFONT_H
#define GAME_BITMAPFONT_H

#include "game/IFont.h"
#include "game/SpriteSheet.h"
#include "lang/Hash.h"
#include "lang/Hashtable.h"
#include "lang/Ptr.h"

namespace game {

class Sprite;

// A font of glyph sprites cut from one image. Each glyph stands on the
// baseline with its left edge at the pen and advances the pen by its width
// plus the tracking; there is no kerning. Characters above U+FFFF are looked
// up as their two surrogate units. Drawing and measuring take their UTF-16
// copy from the scratch arena (lang::TempBuffer); main thread only.
class BitmapFont : public IFont {
public:
  // Loads a font file ("FONT" chunk or the headerless font); the glyph image
  // is made by context from its name resolved against the file's folder. A
  // later "FONT" chunk replaces the image, the metrics and the glyphs of an
  // earlier one.
  BitmapFont(gr::Context* context, const lang::String& fileName);
  ~BitmapFont() override;

  // Draws glyph by glyph; a code unit without a glyph throws lang::Exception
  // "Trying to draw character not present in font: {0}" (its number) after
  // the glyphs before it were drawn. Nothing for an empty text, a start
  // below 0 or past the end.
  void drawString(gr::Context* context, const lang::String& text, int start, int count, float x,
                  float y, int vertical, int horizontal) override;
  void drawString(gr::Context* context, const lang::String& text, float x, float y, int vertical,
                  int horizontal) override;
  lang::String stripMissingGlyphs(const lang::String& text) override;
  // Units without a glyph count 0; 0 for a start below 0 or past the end.
  int getStringWidth(const lang::String& text, int start, int count) override;
  int getMaxAscending() override { return maxAscending_; }
  int getMaxDescending() override { return maxDescending_; }
  int getLeading() override { return leading_; }
  int getTracking() override { return tracking_; }
  void getUnitWidths(const unsigned short* units, int count, int* widths) override;

  // The glyph of a code unit, or null.
  Sprite* getGlyph(unsigned short code) const { return glyphs_.get(code); }
  SpriteSheet* sheet() const { return sheet_; }

private:
  using Glyphs = lang::Hashtable<unsigned short, Sprite*, lang::Hash<unsigned short>>;

  Glyphs glyphs_;
  lang::Ptr<SpriteSheet> sheet_;
  int tracking_;
  int maxAscending_;
  int maxDescending_;
  int leading_;
};

} // namespace game

#endif
