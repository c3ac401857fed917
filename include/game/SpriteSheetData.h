#ifndef GAME_SPRITESHEETDATA_H
#define GAME_SPRITESHEETDATA_H

#include "lang/Array.h"
#include "lang/String.h"

namespace game {

class VolmFile;

// One sprite as stored: its rectangle in the image and its pivot, measured
// from the rectangle's top-left corner, all in pixels.
struct SpriteRecord {
  lang::String name;
  short x = 0;
  short y = 0;
  short width = 0;
  short height = 0;
  short pivotX = 0;
  short pivotY = 0;

  bool operator==(const SpriteRecord& o) const {
    return name == o.name && x == o.x && y == o.y && width == o.width && height == o.height &&
           pivotX == o.pivotX && pivotY == o.pivotY;
  }
};

// One image with the sprites cut from it: a "SPRT" chunk, or a whole
// headerless sheet file.
struct SpriteImageRecord {
  lang::String image;     // as stored
  lang::String imagePath; // image resolved against the sheet file's folder
  lang::Array<SpriteRecord> sprites; // in file order, repeated names kept

  bool operator==(const SpriteImageRecord& o) const;
};

// The content of a sprite-sheet file: every "SPRT" chunk of version 1 in
// file order, or the one image of a headerless sheet (image name, s16 count,
// then the sprites). A count of 0 or less holds no sprites.
class SpriteSheetData {
public:
  explicit SpriteSheetData(VolmFile& file);

  bool chunked() const { return chunked_; }
  const lang::Array<SpriteImageRecord>& images() const { return images_; }

private:
  bool chunked_;
  lang::Array<SpriteImageRecord> images_;
};

} // namespace game

#endif
