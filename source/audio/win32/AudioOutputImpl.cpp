/*
 * Plays the mixer's sound through a looping device buffer. A pump thread wakes about every
 * millisecond, finds how far the device has played and has the mixer fill the part set free.
 * mutex_ puts start and stop in sequence, and running_ tells the thread when to leave. If the pump
 * throws, the thread shuts playback down itself, and the next start or stop joins it.
 */
#include "audio/win32/AudioOutputImpl.h"

#include "audio/AudioDeviceFormat.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/Func1.h"
#include "lang/MutexLock.h"
#include "lang/Throwable.h"

#include <climits>
#include <cstring>
#include <exception>

namespace audio {

AudioOutputImpl::AudioOutputImpl(const AudioFormat& format)
    : format_(format), writePosition_(0), bufferBytes_(0), running_(false) {
  // Comes first, since the buffer size and wave description rely on a checked format.
  checkDeviceFormat(format_, "AudioOutput");
  device_.reset(platform::createSoundDevice());
  if (!device_)
    lang::throwFormatted("DirectSoundCreate8 failed");
  if (!device_->setCooperativeLevel())
    lang::throwFormatted("SetCooperativeLevel failed");
  platform::WaveFormat wave = deviceWaveFormat(format_);
  bufferBytes_ = deviceBufferBytes(format_);
  buffer_.reset(device_->createSoundBuffer(wave, bufferBytes_));
  if (!buffer_)
    lang::throwFormatted("AudioOutput creation failed");
  if (format_.bitsPerSample == 8) {
    // Next to silence (the midpoint is 128) until the pump first writes.
    void *p1, *p2;
    unsigned n1, n2;
    if (buffer_->lock(0, bufferBytes_, &p1, &n1, &p2, &n2)) {
      if (p1)
        std::memset(p1, 127, n1);
      if (p2)
        std::memset(p2, 127, n2);
      buffer_->unlock(p1, n1, p2, n2);
    }
  }
}

AudioOutputImpl::~AudioOutputImpl() {
  stop();
  // The buffer goes before the device that made it.
  buffer_.reset();
  device_.reset();
}

bool AudioOutputImpl::start() {
  lang::MutexLock lock(&mutex_);
  if (running_)
    return true;
  if (pumpThread_)
    halt(); // the pump ended on an error
  // Set before the thread exists, or run could find it false and leave at once. Each failure below
  // undoes the steps taken so far.
  running_ = true;
  mixer_.start();
  if (!buffer_->play()) {
    running_ = false;
    mixer_.stop();
    return false;
  }
  try {
    pumpThread_ = new lang::Thread(lang::Func1(&AudioOutputImpl::run, this), true);
  } catch (...) {
    running_ = false;
    buffer_->stop();
    mixer_.stop();
    throw;
  }
  pumpThread_->setPriority(pumpThread_->getPriority() + 1);
  return true;
}

void AudioOutputImpl::stop() {
  lang::MutexLock lock(&mutex_);
  // After an error running_ is already false, but the finished thread is still there to be joined.
  if (running_ || pumpThread_)
    halt();
}

// Called with mutex_ held. The flag must fall first, or the wait for the thread would not end; the
// buffer stops once nobody writes to it.
void AudioOutputImpl::halt() {
  running_ = false;
  // Letting go of the thread waits until it has left its loop.
  pumpThread_ = nullptr;
  buffer_->stop();
  mixer_.stop();
}

void AudioOutputImpl::setMasterVolume(float volume) {
  // The device counts in hundredths of a decibel, so 1.0 gives 0, 0.5 gives -5000 (that is -50 dB)
  // and 0.0 gives -10000. The scale is linear in decibels, not in amplitude. NaN fails both
  // comparisons below and changes nothing.
  float hundredths = volume * 10000.0f - 10000.0f;
  // Values beyond int are as refused as every other one outside 0..-10000.
  if (hundredths > static_cast<float>(INT_MIN) && hundredths < static_cast<float>(INT_MAX))
    buffer_->setVolume(static_cast<int>(hundredths));
}

float AudioOutputImpl::getMasterVolume() const {
  return static_cast<float>(buffer_->getVolume() + 10000) / 10000.0f;
}

void AudioOutputImpl::run() {
  const char* cause = nullptr;
  // Outlives the handler, so that cause still points at the text when the notice is written.
  lang::String text;
  try {
    while (running_) {
      lang::Thread::sleep(1);
      pump();
    }
    return;
  } catch (const lang::Throwable& e) {
    text = e.getMessageText();
    cause = text.c_str();
  } catch (const std::exception& e) {
    cause = e.what();
  } catch (...) {
    cause = "unknown exception";
  }
  debugNotice("AudioOutput stopped by exception: %s\n", cause);
  // The main thread's next start or stop joins this thread.
  running_ = false;
  // Stopped here without halt and without mutex_: halt would have this thread wait for itself, and
  // a caller inside stop holds the mutex while waiting for it.
  buffer_->stop();
  mixer_.stop();
}

void AudioOutputImpl::pump() {
  unsigned play, write;
  buffer_->getCurrentPosition(&play, &write);
  if (play >= bufferBytes_)
    return;
  // Bytes already played since the last write: in a ring of 8820, writing at 8000 with play at
  // 2000 gives 2820. Equal positions count as nothing free, so the first write waits until the
  // device has moved.
  unsigned free = play >= writePosition_ ? play - writePosition_
                                         : play + bufferBytes_ - writePosition_;
  // Waits for an eighth of the ring, so the device is not locked for a few bytes at a time.
  if (free < bufferBytes_ / 8)
    return;
  void *p1, *p2;
  unsigned n1, n2;
  if (!buffer_->lock(writePosition_, free, &p1, &n1, &p2, &n2))
    return;
  // The lock is given back also when the mix throws.
  struct Unlock {
    platform::SoundBuffer* buffer;
    void *p1, *p2;
    unsigned n1, n2;
    ~Unlock() { buffer->unlock(p1, n1, p2, n2); }
  } unlock{buffer_.get(), p1, p2, n1, n2};
  // The first piece runs to the ring's end and the second goes on from its start. They must be
  // mixed in this order, as each mix moves the voices' cursors forward.
  if (p1)
    mixInto(p1, n1);
  if (p2)
    mixInto(p2, n2);
  // Reached only if both mixes succeed.
  writePosition_ = (writePosition_ + n1 + n2) % bufferBytes_;
}

void AudioOutputImpl::mixInto(void* piece, unsigned bytes) {
  if (format_.bitsPerSample == 8)
    mixer_.mix8(format_, piece, static_cast<int>(bytes));
  else
    mixer_.mix16(format_, piece, static_cast<int>(bytes));
}

} // namespace audio
