/*
 * Hands out the fake device whenever the fake claims the request, even if it is null, and SDL's
 * otherwise.
 */
#include "platform/SoundDevice.h"

#include "SoundDevices.h"

namespace platform {

SoundDevice* createSoundDevice() {
  SoundDevice* device;
  if (createFakeSoundDevice(&device))
    return device;
  return createSdlSoundDevice();
}

CaptureDevice* createCaptureDevice() {
  CaptureDevice* device;
  if (createFakeCaptureDevice(&device))
    return device;
  return createSdlCaptureDevice();
}

} // namespace platform
