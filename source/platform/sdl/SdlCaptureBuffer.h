#ifndef PLATFORM_SDLCAPTUREBUFFER_H
#define PLATFORM_SDLCAPTUREBUFFER_H

#include "platform/CaptureBuffer.h"
#include "platform/SoundRing.h"
#include "platform/WaveFormat.h"

#include <SDL.h>

#include <mutex>

namespace platform {

// A looping capture buffer filled by an SDL capture device: the device's
// callback writes each recorded block at the capture position.
class SdlCaptureBuffer : public CaptureBuffer {
public:
  // Null when SDL cannot record that layout.
  static SdlCaptureBuffer* create(const WaveFormat& format, unsigned bytes);
  ~SdlCaptureBuffer() override;

  bool start() override;
  void stop() override;
  void getCurrentPosition(unsigned* capture, unsigned* read) override;
  bool lock(unsigned offset, unsigned bytes, const void** piece1, unsigned* bytes1,
            const void** piece2, unsigned* bytes2) override;
  void unlock(const void* piece1, unsigned bytes1, const void* piece2, unsigned bytes2) override;
  unsigned getSize() const override { return ring_.size(); }

private:
  SdlCaptureBuffer(unsigned bytes);
  SdlCaptureBuffer(const SdlCaptureBuffer&) = delete;
  SdlCaptureBuffer& operator=(const SdlCaptureBuffer&) = delete;

  static void SDLCALL callback(void* self, Uint8* stream, int length);

  SDL_AudioDeviceID device_;
  std::mutex mutex_; // over the fields below, against the device's thread
  SoundRing ring_;
  unsigned capture_;
};

} // namespace platform

#endif
