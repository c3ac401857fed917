// Resource files: every reader of the container (sprite sheets, composite
// sets, bitmap fonts, the language list and the text groups) over the same
// bytes, so each chunk kind and each headerless form meets every reader.
// Bad data may only end in io::IOException; nothing may read outside the
// data, and what was read can never hold more records than the data had room for.
// The seed corpus comes from the fixture maker:
//   tools/make_volm.py tests/game/fixtures/volm.json fuzz/corpus/volm_reader <names>
#include <cstdint>
#include <cstdlib>

#include "support/Fuzz.h"
#include "game/BitmapFontData.h"
#include "game/CompoSpriteSetData.h"
#include "game/SpriteSheetData.h"
#include "game/TextGroup.h"
#include "game/TextGroupReader.h"
#include "game/VolmFile.h"
#include "io/IOException.h"

namespace {

// Runs one reader; afterwards the position is still inside the data.
template <class F>
void run(game::VolmFile& file, int size, F read) {
  try {
    read();
  } catch (const io::IOException&) {
  }
  fuzz::check(file.available() >= 0 && file.available() <= size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLogs();
  if (size > 1 << 16)
    return 0;
  const int n = static_cast<int>(size);
  game::VolmFile file("fuzz/input.dat", data, n);

  // Every sprite takes at least 14 bytes, every glyph 12, every part 6,
  // every string 2.
  run(file, n, [&] {
    game::SpriteSheetData sheet(file);
    int sprites = 0;
    for (const game::SpriteImageRecord& image : sheet.images())
      sprites += image.sprites.size();
    fuzz::check(sprites * 14 <= n);
  });
  run(file, n, [&] {
    game::CompoSpriteSetData set(file);
    int records = 0;
    for (const game::CompoSpriteRecord& c : set.composites())
      records += 1 + c.parts.size();
    fuzz::check(records * 2 <= n);
  });
  run(file, n, [&] {
    game::BitmapFontData font(file);
    int glyphs = 0;
    for (const game::GlyphImageRecord& image : font.images())
      glyphs += image.glyphs.size();
    fuzz::check(glyphs * 12 <= n);
  });
  run(file, n, [&] { fuzz::check(game::TextGroupReader::readLanguages(file).size() * 2 <= n); });
  for (int index = 0; index < 4; ++index) {
    run(file, n, [&] {
      game::TextGroup group;
      if (game::TextGroupReader::readGroup(file, index, group))
        fuzz::check(group.texts().size() * 2 <= n);
      else
        fuzz::check(group.texts().size() == 0);
    });
  }
  return 0;
}
