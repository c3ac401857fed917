#ifndef GAME_BITMAPFONTDATA_H
#define GAME_BITMAPFONTDATA_H

#include "lang/Array.h"
#include "lang/String.h"

namespace game {

class VolmFile;

// One glyph as stored: the UTF-16 code unit it draws, its rectangle in the
// glyph image (the width is also its advance) and the distance from its top
// edge down to the baseline, in pixels.
struct GlyphRecord {
  unsigned short code = 0;
  short x = 0;
  short y = 0;
  short width = 0;
  short height = 0;
  short baseline = 0;

  bool operator==(const GlyphRecord& o) const {
    return code == o.code && x == o.x && y == o.y && width == o.width && height == o.height &&
           baseline == o.baseline;
  }
};

// One glyph image with its metrics and glyphs: a "FONT" chunk, or a whole
// headerless font file.
struct GlyphImageRecord {
  lang::String image;     // as stored
  lang::String imagePath; // image resolved against the font file's folder
  short leading = 0;      // extra line spacing
  short tracking = 0;     // added after every glyph
  lang::Array<GlyphRecord> glyphs; // in file order, repeated codes kept

  bool operator==(const GlyphImageRecord& o) const;
};

// The content of a bitmap-font file: every "FONT" chunk of version 1 in file
// order, or the one image of a headerless font (image name, leading,
// tracking, s16 count, then the glyphs). A count of 0 or less holds no glyphs.
class BitmapFontData {
public:
  explicit BitmapFontData(VolmFile& file);

  bool chunked() const { return chunked_; }
  const lang::Array<GlyphImageRecord>& images() const { return images_; }

private:
  bool chunked_;
  lang::Array<GlyphImageRecord> images_;
};

} // namespace game

#endif
