#include "SdlAudio.h"

#include "SdlInit.h"
#include "platform/DebugOutput.h"
#include "platform/StopSignals.h"

#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <new>
#include <set>
#include <string>

namespace platform {

static std::mutex s_mutex;
static int s_holders = 0;

void noticeSdlAudioError(const char* what) {
  char line[512];
  std::snprintf(line, sizeof line, "platform: %s: %s\n", what, SDL_GetError());
  debugNotice(line);
}

// ALSA's errors repeat: SDL's driver looks for devices every few seconds,
// and on a machine without a sound card each look reports the same missing
// card again, line for line. Each distinct entry is logged once, and the
// first repeat once says that repeats follow unlogged.
static std::mutex s_alsaMutex;
// Never destroyed: SDL's threads may still report while the process exits.
static std::set<std::string>* s_alsaLogged = nullptr;
static bool s_alsaRepeats = false;

static void logAlsaOnce(const char* entry) {
  std::lock_guard<std::mutex> lock(s_alsaMutex);
  bool first;
  try {
    if (!s_alsaLogged)
      s_alsaLogged = new std::set<std::string>;
    // Bounded: past that many distinct entries the library is left unheard.
    if (s_alsaLogged->size() >= 256)
      return;
    first = s_alsaLogged->insert(entry).second;
  } catch (const std::bad_alloc&) {
    return; // called from C: nothing may leave
  }
  if (first) {
    debugOutput(entry);
  } else if (!s_alsaRepeats) {
    s_alsaRepeats = true;
    debugOutput("platform: ALSA: the sound library repeats these errors whenever SDL looks for "
                "devices; the repeats are not logged\n");
  }
}

// ALSA's error handler: libasound's own writes each error to standard error
// ("ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default", eight
// such lines on a machine without a sound card); this one puts them in the
// log, once each, where the reason SDL gives for the failure is noticed anyway.
static void logAlsaError(const char* file, int line, const char* function, int err,
                         const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  char entry[768];
  if (err != 0)
    std::snprintf(entry, sizeof entry, "platform: ALSA: %s:%d:(%s) %s (error %d)\n",
                  file ? file : "?", line, function ? function : "?", text, err);
  else
    std::snprintf(entry, sizeof entry, "platform: ALSA: %s:%d:(%s) %s\n", file ? file : "?",
                  line, function ? function : "?", text);
  logAlsaOnce(entry);
}

// Gives libasound, when SDL's driver has loaded it, the handler above. SDL
// loads and unloads the library with its audio subsystem, so this follows
// every start of the subsystem.
static void logAlsaErrors() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  if (!alsa)
    return;
  typedef void (*Handler)(const char*, int, const char*, int, const char*, ...);
  typedef int (*SetHandler)(Handler);
  if (SetHandler set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(&logAlsaError);
  dlclose(alsa);
}

bool acquireSdlAudio() {
  std::lock_guard<std::mutex> lock(s_mutex);
  if (s_holders == 0) {
    if (!startSdlSubsystem(SDL_INIT_AUDIO))
      return false;
    logAlsaErrors();
  }
  ++s_holders;
  return true;
}

void releaseSdlAudio() {
  std::lock_guard<std::mutex> lock(s_mutex);
  if (s_holders > 0 && --s_holders == 0)
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SDL_AudioDeviceID openSdlAudioDevice(const WaveFormat& format, unsigned ringBytes, bool capture,
                                     SDL_AudioCallback callback, void* userdata) {
  if (!isBufferLayout(format, ringBytes))
    return 0;
  // The largest power of two of frames within a quarter of the ring.
  unsigned quarter = ringBytes / static_cast<unsigned>(format.blockAlign) / 4;
  unsigned frames = 1;
  while (frames * 2 <= quarter && frames < 32768)
    frames *= 2;
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = format.samplesPerSecond;
  want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = static_cast<Uint8>(format.channels);
  want.samples = static_cast<Uint16>(frames);
  want.callback = callback;
  want.userdata = userdata;
  SDL_AudioSpec have;
  SDL_AudioDeviceID device;
  {
    StopSignalsBlocked blocked; // the device's threads, as startSdlSubsystem's
    device = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &want, &have, 0);
  }
  return device > 0 ? device : 0;
}

} // namespace platform
