/*
 * Parses bitmap font data into image records, each holding an image name, its resolved path,
 * spacing values and a glyph table. The constructor lets readHeader choose the layout: a file with
 * a header may contribute one image for each FONT chunk, while a headerless one yields a single
 * image. Both routes end in readImage, which depends on the stream standing at the image name.
 */
#include "game/BitmapFontData.h"

#include "game/VolmFile.h"

namespace game {

namespace {

const unsigned kFont = volmId("FONT");

// The fields shared by a "FONT" payload (behind its version) and the headerless font.
GlyphImageRecord readImage(VolmFile& file) {
  io::DataInputStream& in = file.in();
  GlyphImageRecord record;
  record.image = in.readUTF();
  record.imagePath = file.resolve(record.image);
  record.leading = in.readShort();
  record.tracking = in.readShort();
  int count = in.readShort();
  for (int i = 0; i < count; ++i) {
    GlyphRecord glyph;
    // Codes above 32767 arrive as negative shorts, so the cast restores them: 0xFF21 reads as -223
    // and becomes 65313.
    glyph.code = static_cast<unsigned short>(in.readShort());
    glyph.x = in.readShort();
    glyph.y = in.readShort();
    glyph.width = in.readShort();
    glyph.height = in.readShort();
    glyph.baseline = in.readShort();
    record.glyphs.add(glyph);
  }
  return record;
}

} // namespace

bool GlyphImageRecord::operator==(const GlyphImageRecord& o) const {
  if (image != o.image || imagePath != o.imagePath || leading != o.leading ||
      tracking != o.tracking || glyphs.size() != o.glyphs.size())
    return false;
  // The sizes were compared above, so one index is valid in both lists.
  for (int i = 0; i < glyphs.size(); ++i)
    if (!(glyphs[i] == o.glyphs[i]))
      return false;
  return true;
}

BitmapFontData::BitmapFontData(VolmFile& file) : chunked_(file.readHeader()) {
  if (!chunked_) {
    images_.add(file.readHeaderless("font", [&] { return readImage(file); }));
    return;
  }
  while (file.nextChunkOf(kFont))
    images_.add(readImage(file));
}

} // namespace game
