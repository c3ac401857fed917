// RIFF/WAVE files from the data folder: the chunk parser, reads of the data
// at and around its end, and a mix of the result as both sample sizes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "support/Fuzz.h"
#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"
#include "audio/AudioMixer.h"
#include "audio/AudioReader.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Ptr.h"
#include "lang/Throwable.h"

// Parses the input as an in-memory WAV clip, then reads it through a cursor, directly from its
// reader and through two mixer voices. Input rejected with a Throwable just ends the run. The
// parsed length must match what the cursor reads deliver.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLogs();
  if (size > 1 << 16)
    return 0;
  lang::Ptr<audio::AudioClip> clip;
  try {
    clip = new audio::AudioClip(new io::ByteArrayInputStream(data, static_cast<int>(size)),
                                audio::AudioReader::KIND_WAV);
  } catch (const lang::Throwable&) {
    return 0;
  }
  const int length = clip->getDataLength();
  const int offset = clip->reader()->getDataOffset();
  // The sign tests come first, since a negative int would become a huge size_t in the sum.
  fuzz::check(length >= 0 && offset >= 0 && static_cast<size_t>(offset) + length <= size);

  std::vector<char> buffer(777);
  lang::Ptr<audio::AudioClipCursor> cursor = new audio::AudioClipCursor();
  int total = 0;
  // With 1000 data bytes the reads return 777, 223, then 0, which ends the loop.
  for (int n; (n = clip->read(buffer.data(), static_cast<int>(buffer.size()), cursor)) > 0;) {
    fuzz::check(n <= static_cast<int>(buffer.size()));
    total += n;
  }
  fuzz::check(total == length && cursor->position == length);
  fuzz::check(clip->reader()->read(buffer.data(), length, 10) == 0);

  audio::AudioMixer mixer;
  // Until the mixer runs, play adds no voice and returns -1.
  mixer.start();
  mixer.play(clip, 1.5f, true, 0);
  mixer.play(clip, 0.5f, false, 1);
  // 510 bytes are 127 stereo frames of 4 bytes plus one single 16-bit sample.
  mixer.mix16(audio::AudioFormat(2, 16, 44100), buffer.data(), 510);
  mixer.mix8(audio::AudioFormat(1, 8, 8000), buffer.data(), 333);
  return 0;
}
