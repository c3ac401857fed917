/*
 * Loads a bitmap font as a sprite sheet with one sprite per glyph, then measures, filters and
 * draws text with it. Text is first decoded to UTF-16, and each unit is looked up by itself as a
 * glyph code. The start and count arguments therefore index units, not bytes. A unit without a
 * glyph measures 0, but drawing it throws.
 */
#include "game/BitmapFont.h"

#include "game/BitmapFontData.h"
#include "game/Sprite.h"
#include "game/VolmFile.h"
#include "gr/Context.h"
#include "gr/Image.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/OutOfMemoryException.h"
#include "lang/TempBuffer.h"
#include "lang/UTFConverter.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace game {

namespace {

// Scratch bytes for the UTF-16 form of a text of length bytes: 2 per byte
// at most, and a 0 unit.
int scratchBytes(const lang::String& text) {
  // The limit keeps the doubled length plus 2 within int.
  if (text.length() > (INT_MAX - 2) / 2)
    lang::throwOutOfMemory();
  return 2 * text.length() + 2;
}

// The UTF-16 code units of a text, little-endian in a scratch block (taken
// from the heap when the arena has no room), followed by a 0 unit.
class Utf16Text {
public:
  explicit Utf16Text(const lang::String& text) : buffer_(scratchBytes(text)), count_(0) {
    unsigned char* p = bytes();
    int written = text.getBytes(p, buffer_.size() - 2, lang::UTFConverter(lang::UTFConverter::UTF16LE));
    // written counts bytes: a 3-byte text that decodes to 2 units gives 4, so count_ is 2 and the
    // 0 unit fills bytes 4 and 5, inside the 8 allocated.
    count_ = std::min(written / 2, text.length());
    p[2 * count_] = p[2 * count_ + 1] = 0;
  }

  int count() const { return count_; }
  unsigned short unit(int i) const {
    const unsigned char* p = bytes() + 2 * i;
    // Built from single bytes, so the host's byte order and alignment do not matter: 0x41, 0x04
    // gives 0x0441.
    return static_cast<unsigned short>(p[0] | p[1] << 8);
  }
  unsigned char* bytes() const { return static_cast<unsigned char*>(buffer_.data()); }

  // Cuts [start, start + count) to the text; false when start lies outside it.
  bool clamp(int start, int& count) const {
    if (start < 0 || start > count_)
      return false;
    // Compares with the remaining length instead of adding start and count, which would overflow
    // for the INT_MAX that drawString passes. With 5 units and start 2, count becomes 3; a
    // negative count becomes 0. A start at the very end is valid and leaves nothing.
    count = std::max(0, std::min(count, count_ - start));
    return true;
  }

private:
  lang::TempBuffer buffer_;
  int count_;
};

// Summed glyph widths of units [start, start + count); units without a glyph
// add 0. Saturates: a long text of wide glyphs may pass the int range.
template <class Glyphs>
int rangeWidth(const Glyphs& glyphs, const Utf16Text& units, int start, int count) {
  long long width = 0;
  for (int i = start; i < start + count; ++i)
    if (const Sprite* glyph = glyphs.get(units.unit(i)))
      width += glyph->width();
  return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, width)));
}

// The glyph log's " (c)": the code's character in UTF-8; nothing for a
// control character or a surrogate unit, which have none to show.
struct ShownCode {
  explicit ShownCode(unsigned code) {
    text[0] = 0;
    unsigned char utf8[4];
    int written = 0;
    if (code < 0x20 || (code >= 0x7f && code < 0xa0) || (code >= 0xd800 && code < 0xe000) ||
        !lang::UTFConverter(lang::UTFConverter::UTF8).encode(utf8, utf8 + 4, &written, int(code)))
      return;
    std::snprintf(text, sizeof text, " (%.*s)", written, reinterpret_cast<const char*>(utf8));
  }
  // Fits the longest form: space and bracket, 4 bytes of UTF-8, closing bracket and terminator
  // make 8.
  char text[8];
};

} // namespace

BitmapFont::BitmapFont(gr::Context* context, const lang::String& fileName)
    : tracking_(0), maxAscending_(0), maxDescending_(0), leading_(0) {
  VolmFile file(fileName);
  BitmapFontData data(file);
  if (data.chunked())
    debugPrint("font filename: %s\n", fileName.c_str());
  // Each image record replaces the sheet, glyphs and metrics of the one before, so the last one
  // stays in force. Without records the font has no glyphs and its metrics stay 0.
  for (const GlyphImageRecord& record : data.images()) {
    lang::Ptr<SpriteSheet> sheet = new SpriteSheet(context->createImage(record.imagePath));
    glyphs_.clear();
    sheet_ = sheet;
    leading_ = record.leading;
    tracking_ = record.tracking;
    maxAscending_ = maxDescending_ = 0;
    for (const GlyphRecord& g : record.glyphs) {
      if (data.chunked())
        debugPrint("char: 0x%02x%s, size: %dx%d, pos: (%d,%d)\n", g.code,
                   ShownCode(g.code).text, g.width, g.height, g.x, g.y);
      maxAscending_ = std::max(maxAscending_, int(g.baseline));
      // The part below the baseline: a glyph 20 high with its baseline at 15 reaches 5 down.
      maxDescending_ = std::max(maxDescending_, g.height - g.baseline);
      char name[8];
      std::snprintf(name, sizeof name, "%u", unsigned(g.code));
      glyphs_.put(g.code, sheet_->addSprite(name, g.x, g.y, g.width, g.height, 0, g.baseline));
    }
  }
}

BitmapFont::~BitmapFont() {}

void BitmapFont::drawString(gr::Context* context, const lang::String& text, int start, int count,
                            float x, float y, int vertical, int horizontal) {
  if (text.empty())
    return;
  Utf16Text units(text);
  if (!units.clamp(start, count))
    return;
  // Turns y into the baseline. With 15 above and 5 below, TOP adds 15, VCENTER adds 15 - 10 = 5
  // and BOTTOM subtracts 5; other values take y as the baseline already.
  switch (vertical) {
  case TOP: y += maxAscending_; break;
  case VCENTER: y += maxAscending_ - ((maxAscending_ + maxDescending_) >> 1); break;
  case BOTTOM: y -= maxDescending_; break;
  default: break;
  }
  if (horizontal == HCENTER || horizontal == RIGHT) {
    int w = rangeWidth(glyphs_, units, start, count);
    // x becomes the left edge: a width of 41 moves it by 20 for HCENTER and by 41 for RIGHT.
    x -= horizontal == HCENTER ? w >> 1 : w;
  }
  for (int i = start; i < start + count; ++i) {
    unsigned short code = units.unit(i);
    Sprite* glyph = glyphs_.get(code);
    // Thrown in mid-text, when the glyphs before it are already drawn; passing the text through
    // stripMissingGlyphs first avoids this.
    if (!glyph)
      lang::throwException(
          lang::Exception(lang::Format("Trying to draw character not present in font: {0}", code)));
    // The pivot was set to the glyph's baseline at loading, so glyphs of different heights line up
    // on y.
    glyph->draw(context, glyph->sheet(), x, y, glyph->width(), glyph->height(), VPIVOT, HPIVOT);
    x += glyph->width() + tracking_;
  }
}

void BitmapFont::drawString(gr::Context* context, const lang::String& text, float x, float y,
                            int vertical, int horizontal) {
  drawString(context, text, 0, INT_MAX, x, y, vertical, horizontal);
}

lang::String BitmapFont::stripMissingGlyphs(const lang::String& text) {
  if (text.empty())
    return lang::String();
  Utf16Text units(text);
  // Units are only dropped, so the input's size is enough.
  lang::TempBuffer kept(2 * units.count() + 2);
  unsigned char* out = static_cast<unsigned char*>(kept.data());
  int n = 0;
  for (int i = 0; i < units.count(); ++i) {
    unsigned short code = units.unit(i);
    if (glyphs_.get(code)) {
      // Low byte first, as the UTF16LE converter below expects.
      out[n++] = static_cast<unsigned char>(code);
      out[n++] = static_cast<unsigned char>(code >> 8);
    }
  }
  return lang::String(out, n, lang::UTFConverter(lang::UTFConverter::UTF16LE));
}

int BitmapFont::getStringWidth(const lang::String& text, int start, int count) {
  if (text.empty())
    return 0;
  Utf16Text units(text);
  if (!units.clamp(start, count))
    return 0;
  return rangeWidth(glyphs_, units, start, count);
}

// widths must have room for count entries; a unit without a glyph gets 0, so positions still match
// the input.
void BitmapFont::getUnitWidths(const unsigned short* units, int count, int* widths) {
  for (int i = 0; i < count; ++i) {
    const Sprite* glyph = glyphs_.get(units[i]);
    widths[i] = glyph ? glyph->width() : 0;
  }
}

} // namespace game
