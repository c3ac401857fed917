/*
 * Reads composite sprite records from the COMP chunks of a file, appending the records of
 * successive chunks to one list. Names and signed 16-bit positions are stored as read, without
 * looking up any sprite.
 */
#include "game/CompoSpriteSetData.h"

#include "game/VolmFile.h"

namespace game {

namespace {

const unsigned kComposite = volmId("COMP");

} // namespace

CompoSpriteSetData::CompoSpriteSetData(VolmFile& file) {
  // There is no headerless layout here, so such a file is rejected before any chunk is read.
  if (!file.readHeader())
    file.throwNotVolm();
  io::DataInputStream& in = file.in();
  while (file.nextChunkOf(kComposite)) {
    int count = in.readShort();
    for (int i = 0; i < count; ++i) {
      CompoSpriteRecord composite;
      composite.name = in.readUTF();
      int parts = in.readShort();
      for (int j = 0; j < parts; ++j) {
        CompoPartRecord part;
        part.sprite = in.readUTF();
        part.x = in.readShort();
        part.y = in.readShort();
        composite.parts.add(part);
      }
      composites_.add(composite);
    }
  }
}

} // namespace game
