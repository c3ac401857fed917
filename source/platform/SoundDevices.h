#ifndef PLATFORM_SOUNDDEVICES_H
#define PLATFORM_SOUNDDEVICES_H

#include "platform/SoundDevice.h"

namespace platform {

// The fakes of FakeSound: true, with the device in *device (null when the
// fake is told to fail), while a FakeSound exists; false otherwise.
bool createFakeSoundDevice(SoundDevice** device);
bool createFakeCaptureDevice(CaptureDevice** device);

// The devices over SDL's audio; null when SDL's audio cannot start.
SoundDevice* createSdlSoundDevice();
CaptureDevice* createSdlCaptureDevice();

} // namespace platform

#endif
