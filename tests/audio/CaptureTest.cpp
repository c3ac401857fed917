/*
 * Runs AudioInput against a fake sound device and checks the formats it accepts, the blocks its
 * capture thread hands to a listener, timed recordings, and what is left open after destruction. A
 * test puts bytes into the fake capture buffer, the capture thread locks and copies them, and
 * Recorder keeps them under a mutex until the test compares them. Because two threads are at work,
 * the tests wait for blocks, position queries or unlocks before they look at results. Each
 * FakeSound is declared ahead of the inputs that use it, so it outlives them.
 */
#include "audio/common/AudioInput.h"
#include "audio/win32/AudioInputImpl.h"
#include "audio/AudioInputListener.h"
#include "lang/Exception.h"
#include "platform/fake/FakeSound.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using audio::AudioFormat;
using audio::AudioInput;
using audio::AudioInputImpl;
using platform::FakeCaptureBuffer;
using platform::FakeLock;
using platform::FakeSound;

namespace {

// The input lives only inside the try block, so by the time this returns it has been destroyed
// again and callers can check that its buffer was released. An empty result means that creation
// succeeded.
std::string creationError(const AudioFormat& format) {
  try {
    AudioInput input(format);
  } catch (const lang::Exception& e) {
    return e.getMessageText().c_str();
  }
  return "";
}

// Different small seeds give a different byte at every position, so blocks cannot be mistaken for
// one another: seed 1 starts 1, 8, 15 and seed 2 starts 2, 9, 16.
std::string pattern(int bytes, int seed) {
  std::string b;
  for (int i = 0; i < bytes; ++i)
    b += static_cast<char>((i * 7 + seed) & 0xFF);
  return b;
}

// Records what the capture thread tells, and lets the test wait for it.
class Recorder : public audio::AudioInputListener {
public:
  void dataCaptured(const void* data, int bytes, const AudioFormat* format) override {
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.push_back(std::string(static_cast<const char*>(data), bytes));
    rates_.push_back(format->samplesPerSecond);
    changed_.notify_all();
  }
  // Unlike dataCaptured this wakes no waiter, so a test must let the capture thread's round end,
  // as captureAndWait does, before it reads finished or recordings.
  void recordingFinished(const void* data, int bytes, const AudioFormat*, int id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_.push_back(id);
    recordings_.push_back(std::string(static_cast<const char*>(data), bytes));
  }
  // Waits until n blocks have come; false after support::WAIT_SECONDS without.
  bool waitForBlocks(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(support::WAIT_SECONDS),
                             [&] { return blocks_.size() >= n; });
  }

  std::vector<std::string> blocks() const { return copy(blocks_); }
  std::vector<int> rates() const { return copy(rates_); }
  std::vector<int> finished() const { return copy(finished_); }
  std::vector<std::string> recordings() const { return copy(recordings_); }

private:
  // Takes the member by reference and copies it under the lock; the capture thread may be
  // appending to it at that moment.
  template <class T>
  T copy(const T& v) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return v;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> blocks_;
  std::vector<int> rates_;
  std::vector<int> finished_;
  std::vector<std::string> recordings_;
};

bool sameLock(const FakeLock& a, const FakeLock& b) {
  return a.offset == b.offset && a.bytes == b.bytes && a.bytes1 == b.bytes1 && a.bytes2 == b.bytes2;
}

} // namespace

TEST(CaptureFormat, ChecksFormatAndSizesTheBufferLikeTheOutput) {
  FakeSound fake;
  // Accepted buffers hold 50 ms of sound: 44100 frames of 4 bytes are 176400 bytes a second, a
  // twentieth of which is 8820. At 22050 Hz mono 16-bit that gives 2205, which is no whole number
  // of 2-byte frames, so 2206 is expected. The first two refused formats have two faults each and
  // fix the order of the checks: channels, then bits, then rate.
  struct Case {
    AudioFormat format;
    const char* error;
    unsigned bytes;
  } cases[] = {
      {{3, 24, 44100}, "Unsupported count of channels while creating AudioInput", 0},
      {{2, 24, 44000}, "Unsupported bits per sample while creating AudioInput", 0},
      {{2, 16, 44000}, "Unsupported samples per second while creating AudioInput", 0},
      {{2, 16, 44100}, "", 8820},
      {{1, 16, 22050}, "", 2206},
      {{1, 8, 8000}, "", 400},
  };
  for (const Case& c : cases) {
    int before = fake.captureBufferCount();
    EXPECT_EQ(creationError(c.format), c.error);
    if (c.bytes > 0) {
      ASSERT_EQ(fake.captureBufferCount(), before + 1);
      FakeCaptureBuffer& b = fake.captureBuffer(before);
      EXPECT_EQ(b.size(), c.bytes);
      EXPECT_EQ(b.format().blockAlign, c.format.channels * c.format.bitsPerSample / 8);
      EXPECT_TRUE(b.isDeleted());
    } else {
      EXPECT_EQ(fake.captureBufferCount(), before);
    }
  }
  EXPECT_EQ(fake.liveDevices(), 0);
}

TEST(CaptureFormat, DeviceFailuresThrowAndLeaveNothingOpen) {
  struct Case {
    void (FakeSound::*fail)(bool);
    const char* error;
  } cases[] = {
      {&FakeSound::failCaptureDevices, "DirectSoundCaptureCreate8 failed"},
      {&FakeSound::failCaptureBuffers, "AudioInput creation failed"},
  };
  for (const Case& c : cases) {
    // A new fake for each case keeps the failure switched on in one from reaching the next.
    FakeSound fake;
    (fake.*c.fail)(true);
    EXPECT_EQ(creationError(AudioFormat(1, 16, 22050)), c.error);
    EXPECT_EQ(fake.liveDevices(), 0);
  }
}

// An 11025 Hz mono 8-bit input (551-byte buffer) with a listener.
struct ThreadedCapture : ::testing::Test {
  // The members are initialised in the order of their declaration, and this relies on it:
  // captureBuffer(0) exists only once input has been constructed, so buffer must stay declared
  // after input.
  ThreadedCapture() : input(AudioFormat(1, 8, 11025)), buffer(fake.captureBuffer(0)) {
    input.impl()->addListener(&recorder);
  }
  ~ThreadedCapture() override { input.impl()->removeListener(&recorder); }

  // Captures bytes and waits until the capture thread's round that took
  // them has ended: its next round has asked for the position again.
  void captureAndWait(const std::string& bytes) {
    // Counted before the bytes go in; counted afterwards, a quick capture thread could already
    // have delivered the block, and the wait would be for one that never comes.
    size_t n = recorder.blocks().size();
    buffer.capture(bytes.data(), static_cast<unsigned>(bytes.size()));
    ASSERT_TRUE(recorder.waitForBlocks(n + 1));
    ASSERT_TRUE(buffer.waitForPositionQueries(buffer.positionQueries() + 1));
  }

  FakeSound fake;
  Recorder recorder;
  AudioInput input;
  FakeCaptureBuffer& buffer;
};

TEST_F(ThreadedCapture, CopiesEachNewStretchIncludingOnesThatWrap) {
  EXPECT_FALSE(buffer.isRunning());
  ASSERT_TRUE(input.start());
  EXPECT_TRUE(buffer.isRunning());
  std::string a = pattern(300, 1), b = pattern(300, 2);
  captureAndWait(a);
  captureAndWait(b);
  EXPECT_EQ(recorder.blocks(), (std::vector<std::string>{a, b}));
  EXPECT_EQ(recorder.rates(), (std::vector<int>{11025, 11025}));
  std::vector<FakeLock> locks = buffer.locks();
  ASSERT_EQ(locks.size(), 2u);
  EXPECT_TRUE(sameLock(locks[0], {0, 300, 300, 0}));
  // The second block starts at 300 in a buffer of 551 bytes, so 251 bytes fit before the end and
  // the other 49 come from its start.
  EXPECT_TRUE(sameLock(locks[1], {300, 300, 251, 49}));
  lang::Array<char> latest;
  input.impl()->getLatestBlock(&latest);
  EXPECT_EQ(std::string(latest.data(), latest.size()), b);

  // Nothing new: the latest block stays as it is.
  input.stop();
  EXPECT_FALSE(buffer.isRunning());
  int queries = buffer.positionQueries();
  // The thread goes on asking for the position after stop. Three more queries give it full rounds
  // in which it could wrongly lock the buffer or replace the latest block.
  ASSERT_TRUE(buffer.waitForPositionQueries(queries + 3));
  input.impl()->getLatestBlock(&latest);
  EXPECT_EQ(std::string(latest.data(), latest.size()), b);
  EXPECT_EQ(buffer.locks().size(), 2u);
}

TEST_F(ThreadedCapture, RecordingsFillAcrossBlocksAndAreReportedOnceLastFirst) {
  ASSERT_TRUE(input.start());
  input.impl()->record(7, 1000);
  std::string stream;
  for (int i = 0; i < 3; ++i) {
    std::string block = pattern(441, i);
    stream += block;
    captureAndWait(block);
    // Two blocks bring 882 of the 1000 bytes. The third supplies the missing 118, and the rest of
    // it must not end up in the recording.
    EXPECT_EQ(recorder.finished().size(), i < 2 ? 0u : 1u) << i;
  }
  ASSERT_EQ(recorder.finished(), std::vector<int>{7});
  EXPECT_EQ(recorder.recordings()[0], stream.substr(0, 1000));
  EXPECT_EQ(input.impl()->recordingCount(), 0);

  input.impl()->record(1, 300);
  input.impl()->record(2, 200);
  input.impl()->record(3, 1000);
  captureAndWait(pattern(300, 5));
  // One block of 300 bytes completes recordings 1 and 2 in the same round, and the one added later
  // is reported first. Recording 3 has 300 of its 1000 bytes and stays open.
  EXPECT_EQ(recorder.finished(), (std::vector<int>{7, 2, 1}));
  std::vector<std::string> recordings = recorder.recordings();
  ASSERT_EQ(recordings.size(), 3u);
  EXPECT_EQ(recordings[1], pattern(300, 5).substr(0, 200));
  EXPECT_EQ(recordings[2], pattern(300, 5));
  EXPECT_EQ(input.impl()->recordingCount(), 1);
}

TEST(ThreadedCaptureLife, DestroyingRightAfterConstructionOrWhileCapturing) {
  FakeSound fake;
  for (int i = 0; i < 50; ++i)
    AudioInput input(AudioFormat(2, 16, 44100));
  {
    AudioInput input(AudioFormat(2, 16, 44100));
    ASSERT_TRUE(input.start());
    // The loop above made buffers 0 to 49, so this input's is number 50.
    FakeCaptureBuffer& b = fake.captureBuffer(50);
    std::string bytes = pattern(1000, 3);
    b.capture(bytes.data(), 1000);
    // After the first unlock the thread is known to have been at work on the data, and the input
    // is destroyed without a stop.
    ASSERT_TRUE(b.waitForUnlocks(1));
  }
  for (int i = 0; i <= 50; ++i) {
    EXPECT_TRUE(fake.captureBuffer(i).isDeleted());
    EXPECT_FALSE(fake.captureBuffer(i).isRunning());
  }
  EXPECT_EQ(fake.liveDevices(), 0);

  AudioInput refused(AudioFormat(1, 16, 22050));
  fake.captureBuffer(51).failStarts(true);
  EXPECT_FALSE(refused.start());
}
