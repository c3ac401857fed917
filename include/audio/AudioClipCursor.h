#ifndef AUDIO_AUDIOCLIPCURSOR_H
#define AUDIO_AUDIOCLIPCURSOR_H

#include "lang/Object.h"

namespace audio {

// Play position of one voice in a clip: a byte offset into the clip's
// decoded PCM data. Clip reads advance it; a rewind zeroes both words.
class AudioClipCursor : public lang::Object {
public:
  AudioClipCursor() : position(0), reserved(0) {}

  void rewind() {
    position = 0;
    reserved = 0;
  }

  int position;
  int reserved; // kept with the position, read by nothing
};

} // namespace audio

#endif
