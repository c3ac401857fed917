// The rolling loops on a dummy audio output.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/AudioMixer.h"
#include "audio/common/AudioOutput.h"
#include "audio/win32/AudioOutputImpl.h"
#include "support/RecordingContext.h"
#include "game/Resources.h"
#include "game/VolmFixtures.h"
#include "physics/RenderObjectData.h"
#include "physics/RollingSounds.h"
#include "res/FixedRegistry.h"
#include "support/ScopedEnv.h"

namespace {

// A short RIFF/WAVE file of 16-bit stereo frames at 22050 Hz.
std::string wave() {
  // Emits the low byte first, as RIFF wants its numbers: le(22050, 4), or 0x5622, gives the bytes
  // 22 56 00 00.
  auto le = [](uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i)
      s += static_cast<char>(v >> (8 * i) & 0xFF);
    return s;
  };
  // 256 bytes make 64 frames of 4 bytes, and every 16-bit sample is 0x1010.
  std::string data(256, '\x10');
  std::string fmt = le(1, 2) + le(2, 2) + le(22050, 4) + le(22050 * 4, 4) + le(4, 2) + le(16, 2);
  std::string body = "WAVEfmt " + le(16, 4) + fmt + "data" + le(uint32_t(data.size()), 4) + data;
  // The RIFF size leaves out its own 8-byte header: the body is 8 + 4 + 16 + 4 + 4 + 256 = 292
  // bytes, the whole file 300.
  return "RIFF" + le(uint32_t(body.size()), 4) + body;
}

TEST(RollingSounds, StartFollowStopAndForget) {
  // Has to be set before the output is created, since SDL reads the driver's name when it opens
  // audio.
  support::ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
  gametest::VolmFixtures fixtures("resources.json");
  ASSERT_TRUE(fixtures.made());
  gametest::RecordingContext context;
  game::Resources resources(&context);
  resources.setPath(fixtures.folder().c_str());
  FixedRegistry registry(resources);
  RollingSounds sounds(&registry);
  const float none[4] = {0.f, 0.f, 0.f, 0.f};
  sounds.update(none); // no output yet: nothing, no error

  audio::AudioOutput* output = resources.createAudioOutput(audio::AudioFormat(2, 16, 22050));
  ASSERT_NE(output, nullptr);
  output->impl()->mixer().start();
  // The clips must be loaded before the first update with a nonzero level, which needs them to
  // start a voice.
  for (const char* clip : {"wood_rolling", "rock_rolling", "light_rolling"}) {
    fixtures.write(std::string(clip) + ".wav", wave());
    resources.createAudio((std::string(clip) + ".wav").c_str(), clip);
  }
  audio::AudioMixer& mixer = output->impl()->mixer();

  // The levels are indexed by material: slot 1 is wood, slot 2 rock.
  const float wood[4] = {0.f, 0.5f, 0.f, 0.f};
  sounds.update(wood);
  const int voice = sounds.voice(MATERIAL_WOOD);
  EXPECT_GE(voice, 0);
  EXPECT_EQ(mixer.getTrackVoiceCount(RollingSounds::TRACK), 1);
  const float louder[4] = {0.f, 0.8f, 0.3f, 0.f};
  sounds.update(louder); // wood follows, rock starts
  // The same voice number shows that a changed level adjusts the running loop and does not start
  // another.
  EXPECT_EQ(sounds.voice(MATERIAL_WOOD), voice);
  EXPECT_GE(sounds.voice(MATERIAL_ROCK), 0);
  EXPECT_EQ(mixer.getTrackVoiceCount(RollingSounds::TRACK), 2);
  // Wood's level falls to zero while rock's stays at 0.3, so the track goes from two voices to
  // one.
  const float rockOnly[4] = {0.f, 0.f, 0.3f, 0.f};
  sounds.update(rockOnly);
  EXPECT_EQ(mixer.getTrackVoiceCount(RollingSounds::TRACK), 1);
  // Called while rock still sounds, so both the mixer's count and the remembered voice have
  // something to reset.
  sounds.forget();
  EXPECT_EQ(mixer.getTrackVoiceCount(RollingSounds::TRACK), 0);
  EXPECT_EQ(sounds.voice(MATERIAL_ROCK), -1);
}

} // namespace
