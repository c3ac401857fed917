#ifndef PLATFORM_SDLAUDIODEVICE_H
#define PLATFORM_SDLAUDIODEVICE_H

#include "platform/WaveFormat.h"

#include <SDL.h>

#include <memory>
#include <new>

namespace platform {

// An open SDL audio device and its hold on SDL's audio subsystem, let go of
// together. Closing waits for the device's thread, so no callback runs once
// the destructor has returned: an owner declares it after every member that
// the callback touches.
class SdlAudioDevice {
public:
  SdlAudioDevice() : id_(0) {}
  ~SdlAudioDevice() { close(); }

  // Holds the subsystem and opens the device as openSdlAudioDevice does,
  // paused. False, with nothing held, when either fails.
  bool open(const WaveFormat& format, unsigned ringBytes, bool capture, SDL_AudioCallback callback,
            void* userdata);
  // A new buffer from make() (which throws std::bad_alloc when memory runs
  // out), its member device open for it with a callback that gets the
  // buffer: null when that is no buffer layout, memory runs out or SDL
  // refuses.
  template <class Buffer, class Make>
  static Buffer* openBuffer(const WaveFormat& format, unsigned bytes, bool capture, Make make,
                            SdlAudioDevice Buffer::*device, SDL_AudioCallback callback) {
    if (!isBufferLayout(format, bytes))
      return nullptr;
    std::unique_ptr<Buffer> b;
    try {
      b.reset(make());
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    if (!(b.get()->*device).open(format, bytes, capture, callback, b.get()))
      return nullptr;
    return b.release();
  }

  // Unpauses the device: true when it runs.
  bool resume();
  void pause();

private:
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  void close();

  SDL_AudioDeviceID id_; // 0 while none is open (and nothing held)
};

} // namespace platform

#endif
