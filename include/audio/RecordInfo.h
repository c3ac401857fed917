#ifndef AUDIO_RECORDINFO_H
#define AUDIO_RECORDINFO_H

#include "lang/Array.h"
#include "lang/Object.h"

namespace audio {

// Captured bytes: a recording of a fixed length being filled, or (id -1) the
// latest block of the capture thread.
struct RecordInfo : lang::Object {
  RecordInfo(int id, int bytes) : id(id), filled(0), data(bytes < 0 ? 0 : bytes, 0) {}

  int id;
  int filled;             // bytes written so far
  lang::Array<char> data; // its size is the recording's length
};

} // namespace audio

#endif
