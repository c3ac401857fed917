/*
 * Drives an AudioMixer directly, with no sound device, and compares the exact bytes it writes.
 * Sample lists become clip bytes through bytes16 and clipOf, play adds them as voices, and mix
 * pulls out one piece that samples16 turns back into numbers. Consecutive mix calls matter
 * throughout, because voices keep their place between pieces and finished ones are found out and
 * dropped by a later piece. Random mixes are also compared with a Python model, and the last test
 * mixes on a second thread while the main one controls the voices.
 */
#include "audio/AudioClip.h"
#include "audio/AudioMixer.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Exception.h"
#include "lang/Ptr.h"

#include "support/Python.h"

#include "AudioTestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

using audio::AudioClip;
using audio::AudioFormat;
using audio::AudioMixer;
using lang::Ptr;

namespace {

const AudioFormat kStereo16(2, 16, 44100);
const AudioFormat kMono16(1, 16, 44100);
const AudioFormat kMono8(1, 8, 22050);

// Stores the low byte first. Masking after the shift keeps the two's complement bits of negative
// samples, so -2 becomes FE FF.
std::string bytes16(const std::vector<int>& samples) {
  std::string b;
  for (int s : samples) {
    b += static_cast<char>(s & 0xFF);
    b += static_cast<char>((s >> 8) & 0xFF);
  }
  return b;
}

// Reverses bytes16. The unsigned char casts stop a low byte of 0x80 or more from spreading its
// sign over the high byte, and the int16_t cast brings the sign back: FE FF gives 0xFFFE, then -2.
// An odd last byte is ignored.
std::vector<int> samples16(const std::string& b) {
  std::vector<int> s;
  for (size_t i = 0; i + 1 < b.size(); i += 2)
    s.push_back(static_cast<int16_t>(static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8)));
  return s;
}

// Callers pass temporary strings and play the clip later, so the tests rely on the clip not
// needing the string once it is constructed.
Ptr<AudioClip> clipOf(const std::string& bytes, const AudioFormat& format) {
  return new AudioClip(nullptr, bytes.data(), static_cast<int>(bytes.size()), format);
}

// One piece of mixer output.
std::string mix(AudioMixer& mixer, const AudioFormat& format, int length) {
  // The non-zero fill exposes output bytes that the mixer skips or adds to instead of overwriting.
  // A silent 16-bit piece must come back as zeros, not as 0x55. The length is in bytes, and the
  // format's bit depth picks the mixing call.
  std::string out(static_cast<size_t>(length), '\x55');
  if (format.bitsPerSample == 8)
    mixer.mix8(format, &out[0], length);
  else
    mixer.mix16(format, &out[0], length);
  return out;
}

// Plays on a mixer that is not running return -1, so the mixer is started before the test body.
// Tests about the stopped state make their own mixer instead.
struct RunningMixer : ::testing::Test {
  RunningMixer() { mixer.start(); }
  AudioMixer mixer;
};

} // namespace

// Gains in fixed point: 16-bit unity is 4096, 8-bit unity 256, products are
// truncated, and sums clamp to the sample range.
TEST(MixerFixedPoint, TableOfCases) {
  struct Voice {
    float volume;
    std::vector<int> samples; // 16-bit samples, or 8-bit unsigned bytes
  };
  struct Case {
    const char* what;
    int bits;
    // Applies to track 3, where the voices of all the cases are played.
    float trackVolume;
    std::vector<Voice> voices;
    std::vector<int> expected;
  };
  // Truncation goes down, not towards zero: at half volume the gain is 2048, so -3 gives -6144 /
  // 4096 = -1.5 and then -2, while 3 gives 1. The 8-bit samples are centred on 128 before scaling:
  // 228 is +100, halved to +50, written as 178. Two voices at 200 add up to +144, which clamps to
  // +127 and is written as 255. A volume of 1e30 must saturate without overflowing, so sample 1
  // becomes 32767 and -1 becomes -32768.
  const Case cases[] = {
      {"16-bit unity", 16, 1.0f, {{1.0f, {0, 1, -1, 32767, -32768, 1234}}}, {0, 1, -1, 32767, -32768, 1234}},
      {"16-bit half", 16, 1.0f, {{0.5f, {1000, -1000, 1, -1, 3, -3}}}, {500, -500, 0, -1, 1, -2}},
      {"16-bit track half", 16, 0.5f, {{1.0f, {1000, -1000, 0, 0, 0, 0}}}, {500, -500, 0, 0, 0, 0}},
      {"16-bit clamp high", 16, 1.0f, {{1.0f, {30000, 1, 0, 0, 0, 0}}, {1.0f, {30000, 2, 0, 0, 0, 0}}},
       {32767, 3, 0, 0, 0, 0}},
      {"16-bit clamp low", 16, 1.0f, {{1.0f, {-30000, 0, 0, 0, 0, 0}}, {1.0f, {-30000, 0, 0, 0, 0, 0}}},
       {-32768, 0, 0, 0, 0, 0}},
      {"16-bit volume 0", 16, 1.0f, {{0.0f, {1000, 1000, 1000, 1000, 1000, 1000}}}, {0, 0, 0, 0, 0, 0}},
      {"16-bit negative volume", 16, 1.0f, {{-1.0f, {1000, 1000, 1000, 1000, 1000, 1000}}}, {0, 0, 0, 0, 0, 0}},
      {"16-bit short clip", 16, 1.0f, {{1.0f, {7, 8}}}, {7, 8, 0, 0, 0, 0}},
      {"16-bit huge volume", 16, 1.0f, {{1e30f, {1, -1, 0, 0, 0, 0}}}, {32767, -32768, 0, 0, 0, 0}},
      {"16-bit volume 8", 16, 1.0f, {{8.0f, {4000, -4000, 5000, 0, 0, 0}}}, {32000, -32000, 32767, 0, 0, 0}},
      {"8-bit unity", 8, 1.0f, {{1.0f, {0, 1, 127, 128, 129, 255}}}, {0, 1, 127, 128, 129, 255}},
      {"8-bit clamp high", 8, 1.0f, {{1.0f, {255, 200, 128, 128, 128, 128}}, {1.0f, {255, 200, 128, 128, 128, 128}}},
       {255, 255, 128, 128, 128, 128}},
      {"8-bit clamp low", 8, 1.0f, {{1.0f, {0, 60, 128, 128, 128, 128}}, {1.0f, {0, 60, 128, 128, 128, 128}}},
       {0, 0, 128, 128, 128, 128}},
      {"8-bit half", 8, 1.0f, {{0.5f, {228, 28, 129, 127, 128, 128}}}, {178, 78, 128, 127, 128, 128}},
      {"8-bit volume 0", 8, 1.0f, {{0.0f, {0, 0, 0, 0, 0, 0}}}, {128, 128, 128, 128, 128, 128}},
      {"8-bit short clip", 8, 1.0f, {{1.0f, {10, 20}}}, {10, 20, 128, 128, 128, 128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AudioFormat format = c.bits == 16 ? kMono16 : kMono8;
    AudioMixer mixer;
    mixer.start();
    mixer.setTrackVolume(c.trackVolume, 3);
    // Holds a reference to each clip, so the raw pointers given to isPlaying stay valid after the
    // mixer has dropped its voices.
    std::vector<Ptr<AudioClip>> clips;
    for (const Voice& v : c.voices) {
      std::string data;
      if (c.bits == 16)
        data = bytes16(v.samples);
      else
        for (int u : v.samples)
          data += static_cast<char>(u);
      clips.push_back(clipOf(data, format));
      ASSERT_GE(mixer.play(clips.back(), v.volume, false, 3), 0);
    }
    // Six samples need 12 bytes at 16 bits and 6 bytes at 8 bits.
    const int length = static_cast<int>(c.expected.size()) * c.bits / 8;
    std::string out = mix(mixer, format, length);
    std::vector<int> got;
    if (c.bits == 16)
      got = samples16(out);
    else
      for (unsigned char u : out)
        got.push_back(u);
    EXPECT_EQ(c.expected, got);
    // Every voice advanced by the piece, silent ones too: each has given
    // all its bytes, so the next read finds its end.
    for (size_t i = 0; i < clips.size(); ++i)
      EXPECT_TRUE(mixer.isPlaying(clips[i].get())) << "voice " << i;
    // The short clips depend on this second piece too. A one-shot voice that fills 4 of the 12
    // bytes still counts as playing afterwards, because a short read does not end it; a read that
    // yields nothing does.
    mix(mixer, format, length);
    for (size_t i = 0; i < clips.size(); ++i)
      EXPECT_FALSE(mixer.isPlaying(clips[i].get())) << "voice " << i;
  }
}

// A mixer that skipped reading voices at volume 0 would resume here at sample 1. The expected 5
// shows that the clip position moves on while nothing is heard.
TEST_F(RunningMixer, SilentVoiceStillAdvances) {
  Ptr<AudioClip> clip = clipOf(bytes16({1, 2, 3, 4, 5, 6, 7, 8}), kMono16);
  int id = mixer.play(clip, 0.0f, false, 0);
  mix(mixer, kMono16, 8); // samples 1 to 4, silent
  mixer.setVolume(id, 1.0f);
  EXPECT_EQ((std::vector<int>{5, 6, 7, 8}), samples16(mix(mixer, kMono16, 8)));
}

// A 16-bit mono sample goes to both channels of a frame, so a mono clip uses half as many bytes as
// the output piece. The first frame is 100+1 and 100+2, the second -200+3 and -200+4. The stereo
// clip is used up by the first piece, which leaves the mono clip alone in the second.
TEST_F(RunningMixer, MonoClipOnStereoOutputFillsBothChannels) {
  Ptr<AudioClip> mono = clipOf(bytes16({100, -200, 300, -400, 500, -600}), kMono16);
  Ptr<AudioClip> stereo = clipOf(bytes16({1, 2, 3, 4, 5, 6, 7, 8}), kStereo16);
  mixer.play(mono, 1.0f, false, 0);
  mixer.play(stereo, 1.0f, false, 1);
  // 8 output samples: 4 mono samples (8 clip bytes), 8 stereo samples.
  EXPECT_EQ((std::vector<int>{101, 102, -197, -196, 305, 306, -393, -392}), samples16(mix(mixer, kStereo16, 16)));
  // The mono clip has given 8 of its 12 bytes: 2 samples are left.
  EXPECT_EQ((std::vector<int>{500, 500, -600, -600, 0, 0, 0, 0}), samples16(mix(mixer, kStereo16, 16)));
}

// Unlike the 16-bit mix, the 8-bit one does not double mono samples. The four clip bytes fill four
// output bytes, although these make up just two stereo frames.
TEST_F(RunningMixer, EightBitMixTakesMonoClipsAsOutputFrames) {
  Ptr<AudioClip> mono = clipOf(std::string("\x10\x20\x30\x40", 4), AudioFormat(1, 8, 8000));
  mixer.play(mono, 1.0f, false, 0);
  EXPECT_EQ(std::string("\x10\x20\x30\x40", 4), mix(mixer, AudioFormat(2, 8, 8000), 4));
}

// One piece may need several rewinds: 20 bytes are ten samples, which is three passes over the
// clip plus its first sample. The next piece must go on from sample 2, so the position after a
// rewind is kept as well.
TEST_F(RunningMixer, LoopingVoiceRewindsAsOftenAsNeeded) {
  Ptr<AudioClip> clip = clipOf(bytes16({1, 2, 3}), kMono16);
  int id = mixer.play(clip, 1.0f, true, 0);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1}), samples16(mix(mixer, kMono16, 20)));
  EXPECT_EQ((std::vector<int>{2, 3, 1, 2}), samples16(mix(mixer, kMono16, 8)));
  EXPECT_TRUE(mixer.isPlaying(id));
}

TEST_F(RunningMixer, OneShotVoiceStopsOnTheReadAfterItsLastBytes) {
  Ptr<AudioClip> clip = clipOf(bytes16({1, 2, 3, 4}), kMono16);
  int id = mixer.play(clip, 1.0f, false, 0);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), samples16(mix(mixer, kMono16, 8)));
  EXPECT_TRUE(mixer.isPlaying(id)); // it delivered everything but has not seen the end
  EXPECT_EQ(1, mixer.getTrackVoiceCount(0));
  EXPECT_EQ((std::vector<int>{0, 0}), samples16(mix(mixer, kMono16, 4)));
  EXPECT_FALSE(mixer.isPlaying(id));
  EXPECT_FALSE(mixer.isPlaying(clip.get()));
  EXPECT_EQ(0, mixer.getTrackVoiceCount(0));
  // Dropped at the next merge: the mixer lets go of the clip.
  const int held = clip->referenceCount();
  mix(mixer, kMono16, 4);
  EXPECT_EQ(held - 1, clip->referenceCount());
}

// A looping clip that has no data must not keep the mixing thread rewinding.
TEST_F(RunningMixer, EmptyLoopingClipEndsItsVoice) {
  // Rewinding an empty clip never yields a byte, so the mixer has to give up on it within the
  // piece. The second voice shows that the rest of the mix is not disturbed: its two samples loop
  // to fill all five places.
  Ptr<AudioClip> empty = clipOf(std::string(), kMono16);
  Ptr<AudioClip> tone = clipOf(bytes16({9, 9}), kMono16);
  int id = mixer.play(empty, 1.0f, true, 0);
  mixer.play(tone, 1.0f, true, 0);
  EXPECT_EQ((std::vector<int>{9, 9, 9, 9, 9}), samples16(mix(mixer, kMono16, 10)));
  EXPECT_FALSE(mixer.isPlaying(id));
  // An 8-bit output the same way.
  mixer.stop(tone.get());
  int id8 = mixer.play(clipOf(std::string(), kMono8), 1.0f, true, 0);
  // 0x80 is the 8-bit midpoint, so this is silence.
  EXPECT_EQ(std::string(6, '\x80'), mix(mixer, kMono8, 6));
  EXPECT_FALSE(mixer.isPlaying(id8));
}

TEST(Mixer, RefusesPlaysWhileStoppedButKeepsItsVoices) {
  AudioMixer mixer;
  Ptr<AudioClip> clip = clipOf(bytes16({5, 6, 7, 8}), kMono16);
  EXPECT_EQ(-1, mixer.play(clip, 1.0f, false, 0));
  EXPECT_EQ(0, mixer.getTrackVoiceCount(0));
  // A refused play must not keep a reference, so the local Ptr is the sole owner.
  EXPECT_EQ(1, clip->referenceCount());
  mixer.start();
  EXPECT_EQ(0, mixer.play(clip, 1.0f, false, 0)); // refused plays used no id
  mix(mixer, kMono16, 4);
  // Stopping the whole mixer works as a pause. The voice stays listed and keeps its position after
  // samples 5 and 6, so the piece mixed after the restart begins at 7.
  mixer.stop();
  EXPECT_EQ(-1, mixer.play(clip, 1.0f, false, 0));
  EXPECT_TRUE(mixer.isPlaying(0));
  EXPECT_TRUE(mixer.isPlaying(clip.get()));
  mixer.start();
  EXPECT_EQ((std::vector<int>{7, 8}), samples16(mix(mixer, kMono16, 4)));
  EXPECT_EQ(1, mixer.play(clip, 1.0f, false, 0));
}

// Ids show which plays were accepted, since refused ones use none: three plays get 0 to 2, the one
// on track 3 gets 3, and the first after stopAll gets 4.
TEST_F(RunningMixer, TrackLimitsCountLiveVoicesIncludingPendingOnes) {
  Ptr<AudioClip> clip = clipOf(bytes16({1, 2, 3, 4}), kMono16);
  mixer.setTrackMaxVoices(2, 0);
  // A limit of 0 closes the track altogether, while -1, set further down, removes the limit.
  EXPECT_EQ(-1, mixer.play(clip, 1.0f, false, 2));
  mixer.setTrackMaxVoices(2, 3);
  int a = mixer.play(clip, 1.0f, false, 2);
  int b = mixer.play(clip, 1.0f, true, 2);
  int c = mixer.play(clip, 1.0f, false, 2);
  EXPECT_EQ((std::vector<int>{0, 1, 2}), (std::vector<int>{a, b, c}));
  EXPECT_EQ(-1, mixer.play(clip, 1.0f, false, 2));
  EXPECT_EQ(0, mixer.play(clip, 1.0f, false, 3) - 3); // other tracks are not limited
  EXPECT_EQ(3, mixer.getTrackVoiceCount(2));
  // Changing a volume, even to 0, must not free a place on the track, so the play after these
  // calls is still refused.
  mixer.setVolume(b, 0.0f);
  mixer.setVolume(b, 2.0f);
  mixer.setVolume(12345, 0.0f); // nobody has it
  EXPECT_EQ(-1, mixer.play(clip, 1.0f, false, 2));
  // Pending voices are counted; a stopped one is not.
  mixer.setVolume(a, 0.0f);
  EXPECT_TRUE(mixer.isPlaying(a));
  mixer.stopAll();
  EXPECT_EQ(0, mixer.getTrackVoiceCount(2));
  EXPECT_EQ(4, mixer.play(clip, 1.0f, false, 2));
  // Voices that reached their end free their places too.
  mix(mixer, kMono16, 16);
  // The clip is 8 bytes long. The first 16-byte piece takes all of it, and this second one finds
  // the end, which frees the place.
  mix(mixer, kMono16, 16);
  EXPECT_EQ(0, mixer.getTrackVoiceCount(2));
  mixer.setTrackMaxVoices(2, -1);
  for (int i = 0; i < 50; ++i)
    EXPECT_GE(mixer.play(clip, 1.0f, false, 2), 0);
}

TEST_F(RunningMixer, StopByClipLeavesOtherClips) {
  Ptr<AudioClip> a = clipOf(bytes16({1, 1, 1, 1}), kMono16);
  Ptr<AudioClip> b = clipOf(bytes16({2, 2, 2, 2}), kMono16);
  int a1 = mixer.play(a, 1.0f, true, 0);
  mix(mixer, kMono16, 4); // a1 becomes active, a2 stays pending
  int a2 = mixer.play(a, 1.0f, true, 1);
  int b1 = mixer.play(b, 1.0f, true, 0);
  // The stop has to find voices in both states and on both tracks: a1 has already been mixed,
  // while a2 is still waiting to be merged.
  mixer.stop(a.get());
  EXPECT_FALSE(mixer.isPlaying(a1));
  EXPECT_FALSE(mixer.isPlaying(a2));
  EXPECT_FALSE(mixer.isPlaying(a.get()));
  EXPECT_TRUE(mixer.isPlaying(b1));
  EXPECT_EQ((std::vector<int>{2, 2}), samples16(mix(mixer, kMono16, 4)));
  EXPECT_EQ(1, a->referenceCount()); // both voices of a dropped
}

TEST(Mixer, TrackChecksAndVolumeClamps) {
  AudioMixer mixer;
  // Valid tracks run from 0 to 7, so -1 and 8 sit just outside. The mixer has not been started
  // yet, which shows that these checks do not depend on it running.
  for (int track : {-1, 8, 1000}) {
    EXPECT_THROW(mixer.setTrackVolume(0.5f, track), lang::Exception);
    EXPECT_THROW(mixer.getTrackVolume(track), lang::Exception);
    EXPECT_THROW(mixer.setTrackMaxVoices(track, 1), lang::Exception);
    EXPECT_THROW(mixer.getTrackVoiceCount(track), lang::Exception);
  }
  mixer.start();
  Ptr<AudioClip> clip = clipOf(bytes16({1}), kMono16);
  EXPECT_THROW(mixer.play(clip, 1.0f, false, 8), lang::Exception);
  EXPECT_EQ(0, mixer.play(clip, 1.0f, false, 7)); // the refusal used no id
  // Track volumes are clamped to 0 to 1, unlike voice volumes, which may amplify as the volume 8
  // case shows. The values in stored are exact in binary, so comparing floats for equality works.
  const struct {
    float set, stored;
  } volumes[] = {{1.5f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
  for (int track = 0; track < AudioMixer::TRACKS; ++track) {
    EXPECT_EQ(1.0f, mixer.getTrackVolume(track));
    EXPECT_EQ(-1, mixer.getTrackMaxVoices(track));
    for (const auto& v : volumes) {
      mixer.setTrackVolume(v.set, track);
      EXPECT_EQ(v.stored, mixer.getTrackVolume(track)) << v.set;
    }
  }
}

// Random voices, volumes, loops and piece lengths against the Python model.
TEST(MixerModel, RandomMixesMatchTheReferenceModel) {
  // The fixed seed makes a failing round repeatable. Adding, removing or reordering a call to rng
  // changes all the values drawn after it.
  std::mt19937 rng(20240517);
  for (int round = 0; round < 12; ++round) {
    const int bits = round % 3 == 2 ? 8 : 16;
    const int outChannels = 1 + static_cast<int>(rng() % 2);
    const AudioFormat out(outChannels, bits, 22050);
    AudioMixer mixer;
    mixer.start();
    // Arguments for the script: bit depth, output channels, the piece lengths joined by commas,
    // then one string per voice holding track volume, voice volume, channels, loop flag and the
    // data in hex.
    std::vector<std::string> args{std::to_string(bits), std::to_string(outChannels)};
    std::string pieces;
    std::vector<int> lengths;
    for (int p = 0; p < 4; ++p) {
      // Pieces are whole output frames: 10 frames of 16-bit stereo make 10 * 16 / 8 * 2 = 40
      // bytes.
      int length = (1 + static_cast<int>(rng() % 60)) * bits / 8 * outChannels;
      lengths.push_back(length);
      pieces += (p ? "," : "") + std::to_string(length);
    }
    args.push_back(pieces);
    std::vector<Ptr<AudioClip>> clips;
    std::vector<int> tracks;
    std::vector<std::string> voiceArgs;
    const int voices = 1 + static_cast<int>(rng() % 6);
    for (int v = 0; v < voices; ++v) {
      const int channels = 1 + static_cast<int>(rng() % 2);
      const int track = static_cast<int>(rng() % 3);
      const float trackVolume = static_cast<float>(rng() % 1001) / 1000.0f;
      mixer.setTrackVolume(trackVolume, track);
      // Runs from -0.2 to 2.8, which covers negative volumes as well as gains above unity.
      const float volume = static_cast<float>(rng() % 3001) / 1000.0f - 0.2f;
      const bool loop = rng() % 2 == 0;
      // Lengths run from 0 to 199 bytes, so empty clips and clips that end inside a sample or
      // frame can occur.
      std::string data(static_cast<size_t>(rng() % 200), '\0');
      // About one byte in seven is forced to 0x7F or 0x80. As the high byte of a 16-bit sample
      // these give values near the limits, so sums that clamp come up often.
      for (char& c : data)
        c = static_cast<char>(rng() % 7 == 0 ? (rng() % 2 ? 0x7F : 0x80) : rng());
      clips.push_back(clipOf(data, AudioFormat(channels, bits, 22050)));
      mixer.play(clips.back(), volume, loop, track);
      char fields[64];
      // Nine significant digits are enough to restore a float exactly, so the model computes with
      // the same volume as the mixer.
      std::snprintf(fields, sizeof fields, "%.9g,%d,%d,", volume, channels, loop ? 1 : 0);
      tracks.push_back(track);
      voiceArgs.push_back(fields + support::hexOf(data));
    }
    // The last volume set on a track applies to all its voices.
    for (size_t v = 0; v < voiceArgs.size(); ++v) {
      char volume[32];
      std::snprintf(volume, sizeof volume, "%.9g,", mixer.getTrackVolume(tracks[v]));
      args.push_back(volume + voiceArgs[v]);
    }
    std::vector<std::string> expected = audiotest::scriptLines("mixer_model.py", args);
    // The script must return one line per piece. Stopping here on a mismatch keeps the loop below
    // from indexing past the end of expected.
    ASSERT_EQ(lengths.size(), expected.size()) << "python3 mixer_model.py failed";
    for (size_t p = 0; p < lengths.size(); ++p)
      EXPECT_EQ(expected[p], support::hexOf(mix(mixer, out, lengths[p]))) << "round " << round << " piece " << p;
  }
}

// The main thread plays, stops, changes volumes and lets go of clips while
// another thread mixes; run under ThreadSanitizer this checks every field
// that both touch.
TEST(MixerThreads, ControlWhileAnotherThreadMixes) {
  AudioMixer mixer;
  mixer.start();
  // With four places on track 1, some plays may be refused while the pump runs. The id is then -1,
  // and the calls below must accept it as one that no voice has.
  mixer.setTrackMaxVoices(1, 4);
  std::atomic<bool> done(false);
  std::thread pump([&] {
    std::string piece(1024, '\0');
    while (!done)
      mixer.mix16(kStereo16, &piece[0], static_cast<int>(piece.size()));
  });
  // 600 bytes are less than one 1024-byte piece, so one-shot voices end quickly and the pump drops
  // voices while new ones are being added.
  std::string tone = bytes16(std::vector<int>(300, 1000));
  for (int i = 0; i < 400; ++i) {
    Ptr<AudioClip> clip = clipOf(tone, i % 2 ? kMono16 : kStereo16);
    int id = mixer.play(clip, 0.5f, i % 3 == 0, i % 2);
    mixer.setVolume(id, 0.25f);
    mixer.setTrackVolume(static_cast<float>(i % 10) / 10.0f, 0);
    if (i % 5 == 0)
      mixer.stop(clip.get());
    if (i % 50 == 0)
      mixer.stopAll();
    // The results of these two calls depend on timing and are ignored. They are made so that voice
    // state is read while the pump changes it.
    mixer.isPlaying(id);
    mixer.getTrackVoiceCount(1);
    // clip goes out of scope here while the voice may still hold it
  }
  mixer.stopAll();
  done = true;
  pump.join();
  // After the join just one thread uses the mixer, so the result is certain. The fill of 0x11
  // proves that a mixer without voices writes zeros and does not leave the buffer alone.
  std::string piece(64, '\x11');
  mixer.mix16(kStereo16, &piece[0], 64);
  EXPECT_EQ(std::string(64, '\0'), piece);
  EXPECT_EQ(0, mixer.getTrackVoiceCount(0) + mixer.getTrackVoiceCount(1));
}
