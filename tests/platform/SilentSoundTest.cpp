// The silent buffer plays at the pace of a device: its play position follows
// the clock by whole frames, stands while stopped, and goes on from there.
#include "platform/SilentSound.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

using platform::SilentSoundBuffer;
using platform::WaveFormat;

namespace {

int64_t s_now = 0;

int64_t fakeClock() { return s_now; }

WaveFormat waveFormat(int channels, int bits, int rate) {
  int frame = channels * bits / 8;
  return WaveFormat{platform::WAVE_FORMAT_PCM, channels, rate, frame * rate, frame, bits};
}

unsigned playPosition(SilentSoundBuffer& b) {
  unsigned play = 12345, write = 54321;
  b.getCurrentPosition(&play, &write);
  EXPECT_EQ(play, write);
  return play;
}

struct Layout {
  int channels, bits, rate;
  unsigned bytes; // the output's 50 ms buffer for that format
};

const Layout kLayouts[] = {
    {2, 16, 44100, 8820}, {1, 16, 22050, 2206}, {2, 16, 22050, 4412},
    {1, 8, 11025, 551},   {1, 8, 8000, 400},    {2, 8, 96000, 9600},
};

} // namespace

TEST(SilentSoundBuffer, PlayPositionFollowsTheClockByWholeFrames) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(testing::Message() << l.channels << " channels, " << l.bits << " bits, "
                                    << l.rate << " Hz");
    WaveFormat f = waveFormat(l.channels, l.bits, l.rate);
    s_now = 1000000;
    std::unique_ptr<SilentSoundBuffer> b(SilentSoundBuffer::create(f, l.bytes, fakeClock));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getSize(), l.bytes);
    unsigned frames = l.bytes / static_cast<unsigned>(f.blockAlign);
    // A new buffer stands at 0, also while time passes.
    s_now += 30000;
    EXPECT_EQ(playPosition(*b), 0u);
    ASSERT_TRUE(b->play());
    // Steps shorter than a frame, steps within the buffer, a lap and more:
    // the position is the frames played so far (rounded down), modulo the
    // buffer.
    const int64_t steps[] = {1, 10, 999, 7000, 12345, 50000, 3000017, 1};
    int64_t playing = 0;
    for (int64_t step : steps) {
      s_now += step;
      playing += step;
      uint64_t played = static_cast<uint64_t>(playing) * static_cast<uint64_t>(l.rate) / 1000000;
      EXPECT_EQ(playPosition(*b), (played % frames) * static_cast<unsigned>(f.blockAlign))
          << "after " << playing << " us";
    }
    // Stopped, it keeps its position however long it stands...
    b->stop();
    unsigned stoppedAt = playPosition(*b);
    s_now += 777777;
    EXPECT_EQ(playPosition(*b), stoppedAt);
    b->stop();
    EXPECT_EQ(playPosition(*b), stoppedAt);
    // ...and goes on from it; a second play does not start it again.
    ASSERT_TRUE(b->play());
    s_now += 20000;
    ASSERT_TRUE(b->play());
    s_now += 20000;
    uint64_t played = static_cast<uint64_t>(playing) * static_cast<uint64_t>(l.rate) / 1000000 +
                      40000ull * static_cast<uint64_t>(l.rate) / 1000000;
    // Rounding each stretch down on its own may leave a frame behind.
    unsigned at = playPosition(*b) / static_cast<unsigned>(f.blockAlign);
    unsigned want = static_cast<unsigned>(played % frames);
    EXPECT_TRUE(at == want || (at + 1) % frames == want) << at << " for " << want;
    // A clock that reads earlier than the play moves nothing.
    b->stop();
    unsigned before = playPosition(*b);
    ASSERT_TRUE(b->play());
    s_now -= 5000;
    EXPECT_EQ(playPosition(*b), before);
  }
}

TEST(SilentSoundBuffer, RefusesWhatNoBufferHolds) {
  const struct {
    WaveFormat format;
    unsigned bytes;
  } cases[] = {
      {waveFormat(3, 16, 44100), 8820},            // channels
      {waveFormat(2, 24, 44100), 8820},            // bits
      {waveFormat(2, 16, 0), 8820},                // rate
      {waveFormat(2, 16, 44100), 0},               // no frame
      {waveFormat(2, 16, 44100), 8822},            // not whole frames
      {{2, 2, 44100, 176400, 4, 16}, 8820},        // not PCM
      {{platform::WAVE_FORMAT_PCM, 2, 44100, 176400, 2, 16}, 8820}, // block align
  };
  for (const auto& c : cases)
    EXPECT_EQ(SilentSoundBuffer::create(c.format, c.bytes, fakeClock), nullptr)
        << c.format.channels << " channels, " << c.format.bitsPerSample << " bits, " << c.bytes;
  // No device was looked for, so there is no notice either.
  support::LogCapture log;
  EXPECT_EQ(platform::createSilentSoundBuffer(waveFormat(3, 16, 44100), 8820, "x"), nullptr);
  EXPECT_TRUE(log.lines().empty());
}

TEST(SilentSoundBuffer, KeepsWhatIsWrittenAndTheVolume) {
  s_now = 0;
  std::unique_ptr<SilentSoundBuffer> b(
      SilentSoundBuffer::create(waveFormat(1, 8, 8000), 400, fakeClock));
  ASSERT_TRUE(b);
  void *p1, *p2;
  unsigned n1, n2;
  // Zero-filled like every new buffer; a region round the end in two pieces.
  ASSERT_TRUE(b->lock(300, 200, &p1, &n1, &p2, &n2));
  ASSERT_EQ(n1, 100u);
  ASSERT_EQ(n2, 100u);
  for (unsigned i = 0; i < n1; ++i)
    EXPECT_EQ(static_cast<unsigned char*>(p1)[i], 0);
  // One lock at a time.
  void *q1, *q2;
  unsigned m1, m2;
  EXPECT_FALSE(b->lock(0, 10, &q1, &m1, &q2, &m2));
  static_cast<unsigned char*>(p1)[0] = 7;
  static_cast<unsigned char*>(p2)[99] = 9;
  b->unlock(p1, n1, p2, n2);
  ASSERT_TRUE(b->lock(0, 400, &p1, &n1, &p2, &n2));
  EXPECT_EQ(static_cast<unsigned char*>(p1)[300], 7);
  EXPECT_EQ(static_cast<unsigned char*>(p1)[99], 9);
  b->unlock(p1, n1, p2, n2);
  EXPECT_FALSE(b->lock(400, 1, &p1, &n1, &p2, &n2));
  EXPECT_FALSE(b->lock(0, 401, &p1, &n1, &p2, &n2));

  EXPECT_EQ(b->getVolume(), 0);
  EXPECT_TRUE(b->setVolume(-5000));
  EXPECT_EQ(b->getVolume(), -5000);
  EXPECT_TRUE(b->setVolume(platform::SOUND_VOLUME_MIN));
  EXPECT_FALSE(b->setVolume(1));
  EXPECT_FALSE(b->setVolume(-10001));
  EXPECT_EQ(b->getVolume(), platform::SOUND_VOLUME_MIN);
}

TEST(SilentSoundBuffer, MadeForAMissingDeviceWithOneNotice) {
  support::LogCapture log;
  std::unique_ptr<platform::SoundBuffer> b(platform::createSilentSoundBuffer(
      waveFormat(2, 16, 22050), 4412, "ALSA: Couldn't open audio device"));
  ASSERT_TRUE(b);
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"platform: no sound device (ALSA: Couldn't open audio device): "
                                     "playing without sound\n"});
  platform::SilentSoundDevice device("Audio target 'x' not available");
  EXPECT_TRUE(device.setCooperativeLevel());
  log.clear();
  std::unique_ptr<platform::SoundBuffer> c(device.createSoundBuffer(waveFormat(1, 8, 8000), 400));
  ASSERT_TRUE(c);
  EXPECT_EQ(log.count("platform: no sound device (Audio target 'x' not available): playing "
                      "without sound\n"),
            1);
  EXPECT_EQ(log.lines().size(), 1u);
}
