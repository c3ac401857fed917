/*
 * Records into a ring: SDL's thread calls callback with each block, which is written at capture_
 * and moves it on, while the owner reads through lock and unlock. The mutex guards the ring and
 * the position between the two threads. Create takes the subsystem first and the device last; the
 * destructor undoes this in reverse.
 */
#include "SdlCaptureBuffer.h"

#include "SdlAudio.h"

#include <new>

namespace platform {

SdlCaptureBuffer::SdlCaptureBuffer(unsigned bytes) : device_(0), ring_(bytes), capture_(0) {}

SdlCaptureBuffer* SdlCaptureBuffer::create(const WaveFormat& format, unsigned bytes) {
  // The layout is checked first, so this early return holds nothing in either case.
  if (!isBufferLayout(format, bytes) || !acquireSdlAudio())
    return nullptr;
  SdlCaptureBuffer* b;
  try {
    b = new SdlCaptureBuffer(bytes);
  } catch (const std::bad_alloc&) {
    // No object exists yet whose destructor would release the hold.
    releaseSdlAudio();
    return nullptr;
  }
  // From here on the destructor gives the subsystem back.
  b->device_ = openSdlAudioDevice(format, bytes, true, &SdlCaptureBuffer::callback, b);
  if (b->device_ == 0) {
    delete b;
    return nullptr;
  }
  return b;
}

SdlCaptureBuffer::~SdlCaptureBuffer() {
  // Closing waits for the device's thread: no callback runs after it.
  if (device_ != 0)
    SDL_CloseAudioDevice(device_);
  releaseSdlAudio();
}

void SDLCALL SdlCaptureBuffer::callback(void* self, Uint8* stream, int length) {
  SdlCaptureBuffer* b = static_cast<SdlCaptureBuffer*>(self);
  if (length <= 0)
    return;
  unsigned n = static_cast<unsigned>(length);
  std::lock_guard<std::mutex> lock(b->mutex_);
  b->ring_.write(b->capture_, stream, n);
  // Wraps at the ring's end: in a ring of 1000 bytes, 300 bytes written at 900 leave the position
  // at 200. The wider type keeps the sum from overflowing.
  b->capture_ = static_cast<unsigned>((b->capture_ + static_cast<unsigned long long>(n)) %
                                      b->ring_.size());
}

bool SdlCaptureBuffer::start() {
  SDL_PauseAudioDevice(device_, 0);
  // Unpausing returns no result, so the status tells whether the device runs.
  return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING;
}

void SdlCaptureBuffer::stop() { SDL_PauseAudioDevice(device_, 1); }

void SdlCaptureBuffer::getCurrentPosition(unsigned* capture, unsigned* read) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Every block is whole once the callback has written it.
  *capture = *read = capture_;
}

bool SdlCaptureBuffer::lock(unsigned offset, unsigned bytes, const void** piece1,
                            unsigned* bytes1, const void** piece2, unsigned* bytes2) {
  // The mutex is held for this call only, not until unlock, so the callback can go on recording in
  // between.
  std::lock_guard<std::mutex> lock(mutex_);
  unsigned char *p1, *p2;
  bool ok = ring_.lock(offset, bytes, &p1, bytes1, &p2, bytes2);
  *piece1 = p1;
  *piece2 = p2;
  return ok;
}

void SdlCaptureBuffer::unlock(const void* piece1, unsigned bytes1, const void* piece2,
                              unsigned bytes2) {
  std::lock_guard<std::mutex> lock(mutex_);
  ring_.unlock(piece1, bytes1, piece2, bytes2, false);
}

} // namespace platform
