#ifndef GAME_SPRITENAMECACHE_H
#define GAME_SPRITENAMECACHE_H

#include "game/Resources.h"

#include <cstddef>
#include <cstdint>

namespace game {

// What Resources::findSprite answered for recent (sheet, name) pairs of
// names given with their lengths, in slots chosen by the addresses of the two
// names: the script interpreter keeps one copy of each string, so a name
// passed again arrives at the same address. A slot also holds the names' bytes, so that a
// different name at a reused address is told apart, and the registry's
// generation, so that no answer outlives a sheet change. Pairs longer than a
// slot holds are looked up every time.
class SpriteNameCache {
public:
  explicit SpriteNameCache(const Resources& resources);

  // resources.findSprite(sheet, name) for names of the given lengths, each
  // taken up to its first 0 byte: the sprite, or null. Names that differ
  // only past a 0 byte share an answer, in two slots.
  Sprite* find(const char* sheet, std::size_t sheetLength, const char* name,
               std::size_t nameLength) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(name) ^
                              reinterpret_cast<std::uintptr_t>(sheet) >> 3;
    Slot& slot = slots_[(at >> 4 ^ at >> 10) & (SLOTS - 1)];
    if (slot.generation == resources_.generation() && slot.sheetLength == sheetLength &&
        slot.nameLength == nameLength && sameBytes(slot.bytes, sheet, sheetLength) &&
        sameBytes(slot.bytes + sheetLength, name, nameLength))
      return slot.sprite;
    return lookUp(slot, sheet, sheetLength, name, nameLength);
  }

private:
  static const int SLOTS = 64;
  static const std::size_t BYTES = 40;

  struct Slot {
    unsigned generation; // one before the registry's first: empty
    std::size_t sheetLength;
    std::size_t nameLength;
    Sprite* sprite;
    char bytes[BYTES]; // the sheet's, then the name's
  };

  // memcmp (a, b, n) == 0 inline, for names of a few bytes.
  static bool sameBytes(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      if (a[i] != b[i])
        return false;
    return true;
  }
  // The registry's answer, kept in slot when the names fit.
  Sprite* lookUp(Slot& slot, const char* sheet, std::size_t sheetLength, const char* name,
                 std::size_t nameLength);

  const Resources& resources_;
  Slot slots_[SLOTS];
};

} // namespace game

#endif
