#ifndef AUDIO_AUDIOBUFFERPUMP_H
#define AUDIO_AUDIOBUFFERPUMP_H

#include "lang/Array.h"
#include "lang/Mutex.h"
#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/Thread.h"

#include <atomic>

namespace audio {

class AudioStreamBuffer;

// Thread that keeps a set of stream buffers filled, every 10 ms while it
// runs. The buffers are not owned.
class AudioBufferPump : public lang::Object {
public:
  AudioBufferPump();
  ~AudioBufferPump() override;

  void add(AudioStreamBuffer* buffer);
  void remove(AudioStreamBuffer* buffer);

  // Starts the thread when it has none.
  void start();
  // Signals the thread to leave and waits for it.
  void stop();
  bool isRunning() const { return thread_ != nullptr; }

private:
  AudioBufferPump(const AudioBufferPump&) = delete;
  AudioBufferPump& operator=(const AudioBufferPump&) = delete;

  void run();

  std::atomic<bool> stopRequested_;
  lang::Mutex listMutex_;
  lang::Ptr<lang::Thread> thread_;
  lang::Array<AudioStreamBuffer*> buffers_;
};

} // namespace audio

#endif
