/*
 * Parses a sprite sheet file into plain records without creating images or sprites. A file with a
 * header may hold several sprite chunks, each giving one record; a headerless file is read as a
 * single record.
 */
#include "game/SpriteSheetData.h"

#include "game/VolmFile.h"

namespace game {

namespace {

const unsigned kSprite = volmId("SPRT");

// The fields shared by a "SPRT" payload (behind its version) and the headerless sheet.
SpriteImageRecord readImage(VolmFile& file) {
  io::DataInputStream& in = file.in();
  SpriteImageRecord record;
  record.image = in.readUTF();
  record.imagePath = file.resolve(record.image);
  // The count is signed; zero or a negative value gives a record without sprites.
  int count = in.readShort();
  for (int i = 0; i < count; ++i) {
    SpriteRecord sprite;
    sprite.name = in.readUTF();
    sprite.x = in.readShort();
    sprite.y = in.readShort();
    sprite.width = in.readShort();
    sprite.height = in.readShort();
    sprite.pivotX = in.readShort();
    sprite.pivotY = in.readShort();
    record.sprites.add(sprite);
  }
  return record;
}

} // namespace

bool SpriteImageRecord::operator==(const SpriteImageRecord& o) const {
  // Comparing the sizes first keeps the loop's index valid in both arrays.
  if (image != o.image || imagePath != o.imagePath || sprites.size() != o.sprites.size())
    return false;
  for (int i = 0; i < sprites.size(); ++i)
    if (!(sprites[i] == o.sprites[i]))
      return false;
  return true;
}

SpriteSheetData::SpriteSheetData(VolmFile& file) : chunked_(file.readHeader()) {
  if (!chunked_) {
    images_.add(file.readHeaderless("sprite sheet", [&] { return readImage(file); }));
    return;
  }
  // nextChunkOf stops just behind the version, which is where readImage starts.
  while (file.nextChunkOf(kSprite))
    images_.add(readImage(file));
}

} // namespace game
