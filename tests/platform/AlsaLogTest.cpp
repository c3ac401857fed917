// The ALSA library's errors while SDL's ALSA driver runs: they go to the log,
// each distinct one once, however often SDL's look for devices repeats them.
#include "platform/SoundDevice.h"

#include "support/LogCapture.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

namespace {

TEST(AlsaLog, ARepeatedErrorIsLoggedOnce) {
  support::ScopedEnv env("SDL_AUDIODRIVER", "alsa");
  env.set("AUDIODEV", "no-such-pcm");
  support::LogCapture log;
  std::unique_ptr<platform::SoundDevice> device(platform::createSoundDevice());
  ASSERT_TRUE(device);
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  if (!alsa)
    GTEST_SKIP() << "SDL's ALSA driver did not start";
  typedef int (*Open)(void**, const char*, int, int);
  Open open = reinterpret_cast<Open>(dlsym(alsa, "snd_pcm_open"));
  ASSERT_NE(open, nullptr);
  // As a look for devices does: the same error, again and again.
  for (int i = 0; i < 3; ++i) {
    void* pcm = nullptr;
    EXPECT_LT(open(&pcm, "treb-no-such-pcm", 0, 0), 0);
  }
  dlclose(alsa);
  EXPECT_EQ(log.countContaining("Unknown PCM treb-no-such-pcm"), 1);
  EXPECT_LE(log.countContaining("the repeats are not logged"), 1);
  EXPECT_EQ(log.countContaining("ALSA lib"), 0);
}

} // namespace
