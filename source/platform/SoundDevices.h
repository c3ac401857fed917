#ifndef PLATFORM_SOUNDDEVICES_H
#define PLATFORM_SOUNDDEVICES_H

#include "platform/SoundDevice.h"

namespace platform {

// The fakes of FakeSound: true, with the device in *device (null when the
// fake is told to fail), while a FakeSound exists; false otherwise.
bool createFakeSoundDevice(SoundDevice** device);
bool createFakeCaptureDevice(CaptureDevice** device);

// The devices over SDL's audio. Where SDL's audio cannot start or open a
// playback device, the playback device's buffers are silent ones
// (SilentSoundBuffer), so the playback device is null only when memory runs
// out; the capture device is null when SDL's audio cannot start.
SoundDevice* createSdlSoundDevice();
CaptureDevice* createSdlCaptureDevice();

} // namespace platform

#endif
