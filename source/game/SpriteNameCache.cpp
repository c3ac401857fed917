/*
 * Fills cache slots that remember which sprite a sheet and name pair led to, so the lookup in
 * Resources need not be repeated. Both strings must be zero-terminated and match their lengths.
 */
#include "game/SpriteNameCache.h"

#include "lang/String.h"

#include <cstring>

namespace game {

SpriteNameCache::SpriteNameCache(const Resources& resources) : resources_(resources) {
  for (Slot& slot : slots_) {
    // Differs from the current generation, so a fresh slot can't pass for a valid one.
    slot.generation = resources.generation() - 1;
    slot.sheetLength = slot.nameLength = 0;
    slot.sprite = nullptr;
  }
}

Sprite* SpriteNameCache::lookUp(Slot& slot, const char* sheet, std::size_t sheetLength,
                                const char* name, std::size_t nameLength) {
  Sprite* sprite = resources_.findSprite(sheet, name);
  if (!sprite)
    resources_.noteMissingSprite(sheet, name);
  // Longer pairs are looked up but not stored. Misses are stored too, as null.
  if (sheetLength + nameLength <= BYTES) {
    slot.generation = resources_.generation();
    slot.sheetLength = sheetLength;
    slot.nameLength = nameLength;
    slot.sprite = sprite;
    std::memcpy(slot.bytes, sheet, sheetLength);
    std::memcpy(slot.bytes + sheetLength, name, nameLength);
  }
  return sprite;
}

} // namespace game
