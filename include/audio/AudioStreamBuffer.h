#ifndef AUDIO_AUDIOSTREAMBUFFER_H
#define AUDIO_AUDIOSTREAMBUFFER_H

#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"
#include "lang/Array.h"
#include "lang/Mutex.h"
#include "lang/Object.h"
#include "lang/Ptr.h"

namespace audio {

// Ring buffer that prefetches one clip at one cursor, so that a voice can
// read decoded bytes that another thread fetched ahead of it.
class AudioStreamBuffer : public lang::Object {
public:
  // A ring of size bytes (at least 1) over clip, read at cursor.
  AudioStreamBuffer(AudioClip* clip, AudioClipCursor* cursor, int size);

  // Reads from the clip into the free part of the ring; sets the end flag
  // when the clip gave less than there was room for.
  void fill();
  // Copies up to n buffered bytes (filling first until n are there or the
  // clip ended) into destination; returns the count.
  int readChunk(void* destination, int n);
  // Reads length bytes in ring-sized chunks until one comes back short,
  // then clears the end flag; returns the count.
  int read(void* destination, int length);

  int size() const { return size_; }
  int buffered() const;
  bool ended() const;

private:
  int size_;
  int buffered_;
  lang::Array<char> ring_;
  int readPos_;
  int writePos_;
  bool end_;
  lang::Ptr<AudioClipCursor> cursor_;
  lang::Ptr<AudioClip> clip_;
  mutable lang::Mutex mutex_;
};

} // namespace audio

#endif
