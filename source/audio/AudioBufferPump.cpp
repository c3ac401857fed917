/*
 * Refills the registered stream buffers from one background thread, pausing 10 ms before each
 * round, between start and stop.
 */
#include "audio/AudioBufferPump.h"

#include "audio/AudioStreamBuffer.h"
#include "lang/Func1.h"
#include "lang/MutexLock.h"

namespace audio {

AudioBufferPump::AudioBufferPump() : stopRequested_(false) {}

AudioBufferPump::~AudioBufferPump() { stop(); }

void AudioBufferPump::add(AudioStreamBuffer* buffer) {
  lang::MutexLock lock(&listMutex_);
  buffers_.add(buffer);
}

// Waits out a round in progress, so the thread no longer touches buffer once this returns.
void AudioBufferPump::remove(AudioStreamBuffer* buffer) {
  lang::MutexLock lock(&listMutex_);
  int i = buffers_.indexOf(buffer);
  if (i >= 0)
    buffers_.removeAt(i);
}

void AudioBufferPump::start() {
  if (thread_)
    return;
  // A restart would otherwise see the old request and end at once.
  stopRequested_ = false;
  thread_ = new lang::Thread(lang::Func1(&AudioBufferPump::run, this), true);
}

void AudioBufferPump::stop() {
  if (!thread_)
    return;
  stopRequested_ = true;
  thread_.reset(); // joins
}

void AudioBufferPump::run() {
  while (!stopRequested_) {
    // Sleeps before taking the mutex, leaving add and remove a gap between rounds.
    lang::Thread::sleep(10);
    lang::MutexLock lock(&listMutex_);
    for (AudioStreamBuffer* buffer : buffers_)
      buffer->fill();
  }
}

} // namespace audio
