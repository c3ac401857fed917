/*
 * Runs AudioOutput on a fake sound device whose play position the tests move by hand. Once
 * started, a pump thread polls that position and, when at least an eighth of the ring buffer has
 * been played, locks the played part and mixes clip data into it. The tests wait on the fake's
 * unlock and query counters, then look at the recorded locks and the buffer's bytes. A FakeSound
 * must exist before an AudioOutput is made, since the output reaches it without being handed it.
 * The final test exercises the ring's locking by itself.
 */
#include "audio/AudioClip.h"
#include "audio/common/AudioOutput.h"
#include "audio/win32/AudioOutputImpl.h"
#include "lang/Exception.h"
#include "lang/Ptr.h"
#include "platform/fake/FakeSound.h"
#include "platform/SoundRing.h"
#include "platform/Thread.h"

#include "support/LogCapture.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using audio::AudioClip;
using audio::AudioFormat;
using audio::AudioOutput;
using lang::Ptr;
using platform::FakeLock;
using platform::FakeSound;
using platform::FakeSoundBuffer;

namespace {

// The message of the exception that making an output of that format throws,
// "" when none.
std::string creationError(const AudioFormat& format) {
  // The output lives inside the try block, so it is closed again before the caller counts live
  // devices.
  try {
    AudioOutput output(format);
  } catch (const lang::Exception& e) {
    return e.getMessageText().c_str();
  }
  return "";
}

// 16-bit little-endian samples that differ from each other.
std::string ramp16(int samples) {
  // Neighbouring samples differ by 97, so data shifted by even one sample fails a comparison.
  // Values start at -30000 and wrap inside -30000 to 30000: sample 619 gives 60043 % 60001 - 30000
  // = -29958.
  std::string b;
  for (int i = 0; i < samples; ++i) {
    int s = (i * 97) % 60001 - 30000;
    b += static_cast<char>(s & 0xFF);
    b += static_cast<char>((s >> 8) & 0xFF);
  }
  return b;
}

// The range from, n must lie inside v, as nothing here checks it.
std::string bytesOf(const std::vector<unsigned char>& v, unsigned from, unsigned n) {
  return std::string(reinterpret_cast<const char*>(v.data()) + from, n);
}

// Lock literals in the tests list the offset, the total bytes, then the sizes of the piece up to
// the buffer's end and of the piece after the wrap.
bool sameLock(const FakeLock& a, const FakeLock& b) {
  return a.offset == b.offset && a.bytes == b.bytes && a.bytes1 == b.bytes1 && a.bytes2 == b.bytes2;
}

using support::eventually;

// A clip whose stream breaks on the first read.
class BrokenClip : public AudioClip {
public:
  BrokenClip(const AudioFormat& f) : AudioClip(nullptr, "\0\0\0\0", 4, f) {}
  // Throws on the thread that mixes, which is the output's pump and not the test's own thread.
  int read(void*, int, audio::AudioClipCursor*) override {
    lang::throwException(lang::Exception(lang::Format("broken stream")));
  }
};

} // namespace

// Rows with several bad values fix the order of the checks: 3 channels, 24 bits and 44000 Hz
// together report the channels, and with 2 channels the bits are reported.
TEST(OutputFormat, ChecksChannelsThenBitsThenRate) {
  FakeSound fake;
  struct Case {
    AudioFormat format;
    const char* error;
  } cases[] = {
      {{3, 16, 44100}, "Unsupported count of channels while creating AudioOutput"},
      {{3, 24, 44000}, "Unsupported count of channels while creating AudioOutput"},
      {{0, 16, 44100}, "Unsupported count of channels while creating AudioOutput"},
      {{2, 24, 44000}, "Unsupported bits per sample while creating AudioOutput"},
      {{1, 0, 44100}, "Unsupported bits per sample while creating AudioOutput"},
      {{2, 16, 44000}, "Unsupported samples per second while creating AudioOutput"},
      {{1, 8, 0}, "Unsupported samples per second while creating AudioOutput"},
      {{1, 8, 192000}, "Unsupported samples per second while creating AudioOutput"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(creationError(c.format), c.error)
        << c.format.channels << "/" << c.format.bitsPerSample << "/" << c.format.samplesPerSecond;
  // No buffer was ever made, so a bad format is refused before the output gets that far.
  EXPECT_EQ(fake.soundBufferCount(), 0);
  EXPECT_EQ(fake.liveDevices(), 0);

  const int rates[] = {8000, 11025, 12000, 16000, 22050, 24000,
                       32000, 44100, 48000, 64000, 88200, 96000};
  for (int rate : rates)
    for (int channels = 1; channels <= 2; ++channels)
      for (int bits = 8; bits <= 16; bits += 8)
        EXPECT_EQ(creationError(AudioFormat(channels, bits, rate)), "") << rate;
  EXPECT_EQ(fake.liveDevices(), 0);
}

// The size is 50 ms in whole bytes, then rounded up to a whole frame. At 22050 Hz mono 16-bit,
// 44100 / 20 = 2205 becomes 2206; at 11025 Hz stereo 16-bit the same 2205 becomes 2208. At 11025
// Hz mono 8-bit, 551.25 is cut to 551, which is already whole frames.
TEST(OutputFormat, BufferHoldsFiftyMillisecondsOfWholeFrames) {
  struct Case {
    AudioFormat format;
    unsigned bytes;
  } cases[] = {
      {{2, 16, 44100}, 8820}, {{1, 16, 22050}, 2206}, {{1, 8, 8000}, 400},
      {{2, 16, 48000}, 9600}, {{1, 8, 11025}, 551},   {{2, 16, 11025}, 2208},
  };
  FakeSound fake;
  for (const Case& c : cases) {
    AudioOutput output(c.format);
    // The fake goes on counting buffers of outputs that are gone, so the newest one is at the last
    // index.
    FakeSoundBuffer& b = fake.soundBuffer(fake.soundBufferCount() - 1);
    EXPECT_EQ(b.size(), c.bytes) << c.format.samplesPerSecond;
    EXPECT_EQ(output.impl()->getBufferBytes(), c.bytes);
    platform::WaveFormat w = b.format();
    int align = c.format.channels * c.format.bitsPerSample / 8;
    EXPECT_EQ(w.formatTag, 1);
    EXPECT_EQ(w.channels, c.format.channels);
    EXPECT_EQ(w.bitsPerSample, c.format.bitsPerSample);
    EXPECT_EQ(w.samplesPerSecond, c.format.samplesPerSecond);
    EXPECT_EQ(w.blockAlign, align);
    EXPECT_EQ(w.averageBytesPerSecond, align * c.format.samplesPerSecond);
  }
}

TEST(OutputFormat, DeviceFailuresThrowAndLeaveNothingOpen) {
  struct Case {
    void (FakeSound::*fail)(bool);
    const char* error;
  } cases[] = {
      {&FakeSound::failSoundDevices, "DirectSoundCreate8 failed"},
      {&FakeSound::failCooperativeLevel, "SetCooperativeLevel failed"},
      {&FakeSound::failSoundBuffers, "AudioOutput creation failed"},
  };
  for (const Case& c : cases) {
    // A new fake for each row keeps one failure from carrying over into the next. The later steps
    // fail when the device is already open, so they also test that it is released.
    FakeSound fake;
    (fake.*c.fail)(true);
    EXPECT_EQ(creationError(AudioFormat(2, 16, 44100)), c.error);
    EXPECT_EQ(fake.liveDevices(), 0) << c.error;
  }
}

// The 8-bit start fill is 127, one below the 128 that the mixer writes for silence, so untouched
// bytes can be told from mixed ones.
TEST(OutputFormat, EightBitBufferStartsAt127AndSixteenBitAtZero) {
  FakeSound fake;
  AudioOutput eight(AudioFormat(1, 8, 8000));
  AudioOutput sixteen(AudioFormat(2, 16, 8000));
  EXPECT_EQ(fake.soundBuffer(0).content(), std::vector<unsigned char>(400, 127));
  EXPECT_EQ(fake.soundBuffer(1).content(), std::vector<unsigned char>(1600, 0));
}

TEST(OutputFormat, MasterVolumeMapsToHundredthsOfADecibel) {
  FakeSound fake;
  AudioOutput output(AudioFormat(2, 16, 44100));
  FakeSoundBuffer& b = fake.soundBuffer(0);
  EXPECT_EQ(output.getMasterVolume(), 1.0f);
  // The volume drops by 10000 times the distance from 1, in either direction, and stops at -10000.
  // So 1.5 is not clamped to full volume: it is 0.5 away, sets -5000 and reads back as 0.5. By the
  // same rule 1e30 ends at the floor.
  struct Case {
    float set;
    int volume; // what the buffer holds afterwards
    float get;
  } cases[] = {
      {0.25f, -7500, 0.25f}, {1.0f, 0, 1.0f},   {0.5f, -5000, 0.5f},
      {1.5f, -5000, 0.5f},   {0.0f, -10000, 0.0f}, {-0.5f, -10000, 0.0f},
      {1e30f, -10000, 0.0f}, {0.999f, -10, 0.999f},
  };
  for (const Case& c : cases) {
    output.setMasterVolume(c.set);
    EXPECT_EQ(b.volume(), c.volume) << c.set;
    EXPECT_FLOAT_EQ(output.getMasterVolume(), c.get) << c.set;
  }
}

// A running 8000 Hz mono 16-bit output (800-byte buffer, eighth 100) with a
// one-shot clip at unity gain.
struct ThreadedOutput : ::testing::Test {
  // The clip holds 2000 bytes, two and a half times the buffer, so tests can go round the ring
  // before it runs out.
  ThreadedOutput()
      : format(1, 16, 8000), output(format), buffer(fake.soundBuffer(0)), data(ramp16(1000)),
        clip(new AudioClip(nullptr, data.data(), static_cast<int>(data.size()), format)) {}

  // Moves the play position and waits for the pump's next refill.
  void playTo(unsigned position) {
    // The count is taken before the position moves. Taken afterwards, it could already include the
    // refill, and the wait would then expect one more. A failed assertion here leaves this helper,
    // not the calling test.
    int unlocks = buffer.unlockCount();
    buffer.setPlayPosition(position);
    ASSERT_TRUE(buffer.waitForUnlocks(unlocks + 1)) << "no refill up to " << position;
  }
  // Moves the play position and lets the pump look at it a few times.
  void playToWithoutRefill(unsigned position) {
    // Waiting for several queries matters because one already under way may have seen the old
    // position. Later ones are sure to see the new one.
    int queries = buffer.positionQueries();
    buffer.setPlayPosition(position);
    ASSERT_TRUE(buffer.waitForPositionQueries(queries + 3));
  }
  // Needs at least one recorded lock, so call it after a refill.
  FakeLock lastLock() const { return buffer.locks().back(); }

  // The order of these members matters. The fake must be there before output opens its buffer, and
  // buffer refers to what output created; destruction in reverse closes the output while the fake
  // still exists.
  FakeSound fake;
  AudioFormat format;
  AudioOutput output;
  FakeSoundBuffer& buffer;
  std::string data;
  Ptr<AudioClip> clip;
};

TEST_F(ThreadedOutput, PumpRefillsWhatWasPlayedOnceAnEighthIsFree) {
  ASSERT_TRUE(output.start());
  EXPECT_TRUE(buffer.isRunning());
  ASSERT_EQ(output.play(clip, 1.0f, false, 0), 0);

  playToWithoutRefill(98); // 98 bytes free: under an eighth
  EXPECT_TRUE(buffer.locks().empty());

  playTo(100); // exactly an eighth
  EXPECT_TRUE(sameLock(lastLock(), {0, 100, 100, 0}));
  // The lock runs from the last write position to the play position: 700 - 100 = 600 bytes.
  playTo(700);
  EXPECT_TRUE(sameLock(lastLock(), {100, 600, 600, 0}));
  playTo(40); // round the end: two pieces
  EXPECT_TRUE(sameLock(lastLock(), {700, 140, 100, 40}));
  // The ring now mixes two passes: bytes 40 to 799 are still from the first, while bytes 0 to 39
  // hold clip bytes 800 to 839.
  std::vector<unsigned char> c = buffer.content();
  EXPECT_EQ(bytesOf(c, 40, 760), data.substr(40, 760));
  EXPECT_EQ(bytesOf(c, 0, 40), data.substr(800, 40));
  // Three moves gave three locks, so the pump did not lock again when nothing new was free.
  EXPECT_EQ(buffer.locks().size(), 3u);
}

TEST_F(ThreadedOutput, StartAndStopAreIdempotentAndKeepVoicesAndWritePosition) {
  ASSERT_TRUE(output.start());
  // A second start creates no thread: with thread creation failing, it
  // would throw.
  platform::failNextThreadCreations(1);
  EXPECT_TRUE(output.start());
  // Clears the planned failure, which would otherwise hit the restart later in this test.
  platform::failNextThreadCreations(0);
  int voice = output.play(clip, 1.0f, false, 0);
  ASSERT_GE(voice, 0);
  playTo(200);

  output.stop();
  EXPECT_FALSE(output.isRunning());
  EXPECT_FALSE(buffer.isRunning());
  output.stop();
  EXPECT_EQ(output.play(clip, 1.0f, false, 0), -1);
  // The voice survives the stop even though new plays are refused, and it can be found by clip as
  // well as by id.
  EXPECT_TRUE(output.isPlaying(clip));
  EXPECT_TRUE(output.isPlaying(voice));

  ASSERT_TRUE(output.start());
  playTo(500);
  // The lock starts at 200, where writing ended before the stop. Starting again at 0 would put the
  // clip data out of step with the play position.
  EXPECT_TRUE(sameLock(lastLock(), {200, 300, 300, 0}));
  EXPECT_EQ(bytesOf(buffer.content(), 0, 500), data.substr(0, 500));

  // Past the clip's end the pump writes silence and the voice ends.
  for (unsigned position : {0u, 400u, 0u, 400u, 0u})
    playTo(position);
  // From 500, the five moves write clip bytes 500 to 799, 800 to 1199, 1200 to 1599 and 1600 to
  // 1999, and then 400 bytes of silence. The fourth lands on buffer bytes 0 to 399 and the silence
  // on 400 to 799.
  EXPECT_EQ(bytesOf(buffer.content(), 0, 800), data.substr(1600, 400) + std::string(400, '\0'));
  EXPECT_TRUE(eventually([&] { return !output.isPlaying(voice); }));
}

TEST_F(ThreadedOutput, VoiceCountSumsTheLiveVoicesOfEveryTrack) {
  ASSERT_TRUE(output.start());
  EXPECT_EQ(output.voiceCount(), 0);
  ASSERT_GE(output.play(clip, 1.0f, false, 0), 0);
  ASSERT_GE(output.play(clip, 1.0f, true, 2), 0);
  ASSERT_GE(output.play(clip, 1.0f, false, 7), 0);
  EXPECT_EQ(output.voiceCount(), 3);
  // Stopping by clip ends its voices on all three tracks at once, the looping one included.
  output.stop(clip);
  EXPECT_EQ(output.voiceCount(), 0);
}

TEST_F(ThreadedOutput, FailedPlayOrThreadCreationLeavesTheOutputStopped) {
  buffer.failStarts(true);
  // The two failures are reported differently: a buffer that will not run makes start return
  // false, while a thread that cannot be created makes it throw. After either one the output must
  // refuse plays and be able to start later.
  EXPECT_FALSE(output.start());
  EXPECT_FALSE(output.isRunning());
  EXPECT_EQ(output.play(clip, 1.0f, false, 0), -1);
  buffer.failStarts(false);

  platform::failNextThreadCreations(1);
  EXPECT_THROW(output.start(), lang::Exception);
  EXPECT_FALSE(output.isRunning());
  EXPECT_FALSE(buffer.isRunning());
  EXPECT_EQ(output.play(clip, 1.0f, false, 0), -1);

  ASSERT_TRUE(output.start());
  // Id 0 shows that the refused plays above used none. The refill that follows proves that the
  // pump is really running.
  EXPECT_EQ(output.play(clip, 1.0f, false, 0), 0);
  playTo(100);
}

TEST_F(ThreadedOutput, FailedLockWritesNothingAndMovesNothing) {
  ASSERT_TRUE(output.start());
  ASSERT_EQ(output.play(clip, 1.0f, false, 0), 0);
  buffer.failLocks(true);
  playToWithoutRefill(300);
  EXPECT_EQ(buffer.content(), std::vector<unsigned char>(800, 0));
  buffer.failLocks(false);
  int unlocks = buffer.unlockCount();
  ASSERT_TRUE(buffer.waitForUnlocks(unlocks + 1));
  // Starting at offset 0 with clip byte 0 shows that the failed attempts moved neither the write
  // position nor the voice. Mixing before a lock had succeeded would have lost the first 300 bytes
  // of the clip.
  EXPECT_TRUE(sameLock(lastLock(), {0, 300, 300, 0}));
  EXPECT_EQ(bytesOf(buffer.content(), 0, 300), data.substr(0, 300));
}

TEST_F(ThreadedOutput, ExceptionOnThePumpIsLoggedAndStopsTheOutput) {
  support::LogCapture log;
  Ptr<AudioClip> broken = new BrokenClip(format);
  ASSERT_TRUE(output.start());
  ASSERT_GE(output.play(broken, 1.0f, false, 0), 0);
  buffer.setPlayPosition(400);
  // The running flag and the buffer are polled separately, since the pump thread changes them at
  // moments the test cannot know.
  EXPECT_TRUE(eventually([&] { return !output.isRunning(); }));
  EXPECT_TRUE(eventually([&] { return !buffer.isRunning(); }));
  EXPECT_EQ(log.count("AudioOutput stopped by exception: broken stream\n"), 1) << log.text();
  EXPECT_EQ(output.play(clip, 1.0f, false, 0), -1);

  // It starts again, the broken voice still there until it is stopped.
  output.stopAll();
  buffer.setPlayPosition(0);
  ASSERT_TRUE(output.start());
  EXPECT_TRUE(output.isRunning());
  EXPECT_GE(output.play(clip, 1.0f, false, 0), 0);
  int unlocks = buffer.unlockCount();
  buffer.setPlayPosition(200);
  EXPECT_TRUE(buffer.waitForUnlocks(unlocks + 1));
  // Still running after a refill, which shows that stopAll removed the broken voice. Had it
  // stayed, its next read would have thrown again.
  EXPECT_TRUE(output.isRunning());
}

TEST(ThreadedOutputEightBit, PumpUsesTheEightBitMix) {
  FakeSound fake;
  AudioFormat format(1, 8, 8000);
  AudioOutput output(format);
  FakeSoundBuffer& buffer = fake.soundBuffer(0);
  std::string data;
  for (int i = 0; i < 100; ++i)
    data += static_cast<char>(i * 5 % 256);
  Ptr<AudioClip> clip = new AudioClip(nullptr, data.data(), 100, format);
  ASSERT_TRUE(output.start());
  ASSERT_GE(output.play(clip, 1.0f, false, 0), 0);
  // The buffer is 400 bytes, so 50 is exactly an eighth and just enough to trigger a refill.
  buffer.setPlayPosition(50);
  ASSERT_TRUE(buffer.waitForUnlocks(2)); // the prefill, then the pump
  std::vector<unsigned char> c = buffer.content();
  EXPECT_EQ(bytesOf(c, 0, 50), data.substr(0, 50));
  // Bytes past the refill keep the start fill of 0x7F. Mixed silence would be 0x80, so the pump
  // wrote no further than the play position.
  EXPECT_EQ(bytesOf(c, 50, 350), std::string(350, '\x7f'));
}

// A lock at 799 for 800 bytes gives 1 byte at the end and 799 from the start. Refused are a length
// of 0, a length above the ring's 800, and an offset of 800, one past the last byte.
TEST(SoundRing, LocksHandOutUpToTwoPiecesAndCheckWhatComesBack) {
  struct Case {
    unsigned offset, bytes;
    bool ok;
    unsigned bytes1, bytes2;
  } cases[] = {
      {0, 800, true, 800, 0}, {700, 140, true, 100, 40}, {799, 800, true, 1, 799},
      {0, 0, false, 0, 0},    {0, 801, false, 0, 0},     {800, 1, false, 0, 0},
  };
  for (const Case& c : cases) {
    platform::SoundRing ring(800, 9);
    unsigned char *p1, *p2;
    unsigned n1, n2;
    ASSERT_EQ(ring.lock(c.offset, c.bytes, &p1, &n1, &p2, &n2), c.ok) << c.offset << "+" << c.bytes;
    EXPECT_EQ(n1, c.bytes1);
    EXPECT_EQ(n2, c.bytes2);
    EXPECT_EQ(p2 != nullptr, c.bytes2 > 0);
    // A refused lock must also clear its outputs, so a caller that ignores the result holds a null
    // pointer and zero sizes.
    if (!c.ok) {
      EXPECT_EQ(p1, nullptr);
      continue;
    }
    EXPECT_EQ(p1[0], 9);
    // A second lock, or pieces that lock did not hand out, are refused.
    unsigned char *q1, *q2;
    unsigned m1, m2;
    EXPECT_FALSE(ring.lock(0, 1, &q1, &m1, &q2, &m2));
    EXPECT_FALSE(ring.unlock(p1 + 1, n1, p2, n2, true));
    std::memset(p1, 1, n1);
    if (p2)
      std::memset(p2, 2, n2);
    // This succeeds after the two refusals above, so neither a second lock nor a wrong unlock ends
    // the lock that is open.
    EXPECT_TRUE(ring.unlock(p1, n1, p2, n2, true));
    // Builds the expected ring byte by byte. For offset 700 and 140 bytes, positions 700 to 799
    // hold 1, positions 0 to 39 hold 2, and the rest keep the initial 9.
    std::vector<unsigned char> want(800, 9);
    for (unsigned i = 0; i < c.bytes; ++i)
      want[(c.offset + i) % 800] = i < n1 ? 1 : 2;
    EXPECT_EQ(ring.content(), want);
  }
}
