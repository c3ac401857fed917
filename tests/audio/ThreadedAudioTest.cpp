// Control calls on the main thread while the pump or the capture thread
// works: run under ThreadSanitizer by scripts/tsan.
#include "audio/AudioClip.h"
#include "audio/common/AudioInput.h"
#include "audio/win32/AudioInputImpl.h"
#include "audio/AudioInputListener.h"
#include "audio/common/AudioOutput.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "platform/fake/FakeSound.h"
#include "platform/Thread.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using audio::AudioClip;
using audio::AudioFormat;
using lang::Ptr;
using platform::FakeSound;

namespace {

const AudioFormat kFormat(2, 16, 44100);

// Atomic because clips are created on the main thread, while the last reference to one may be
// dropped by the pump.
std::atomic<int> s_clipsAlive{0};

// A memory clip that counts the live instances.
class CountedClip : public AudioClip {
public:
  CountedClip(const std::string& bytes)
      : AudioClip(nullptr, bytes.data(), static_cast<int>(bytes.size()), kFormat) {
    ++s_clipsAlive;
  }
  ~CountedClip() override { --s_clipsAlive; }
};

// Stands in for the device: one step (moving a position on) every
// millisecond until the end of its scope.
class Device {
public:
  explicit Device(std::function<void()> step) : step_(std::move(step)) {
    // The thread starts in the constructor's body, once step_ and done_ are initialised, so its
    // first look at done_ finds false.
    thread_ = std::thread([this] {
      while (!done_) {
        step_();
        platform::sleepMillis(1);
      }
    });
  }
  // After the join no step can run. The tests declare the device after whatever its step touches,
  // so reverse destruction ends the thread before the buffer and the captured locals go away.
  ~Device() {
    done_ = true;
    thread_.join();
  }

private:
  std::function<void()> step_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

using support::eventually;

} // namespace

TEST(ThreadedAudio, ControlCallsWhileThePumpMixes) {
  FakeSound fake;
  const int clipsBefore = s_clipsAlive;
  {
    audio::AudioOutput output(kFormat);
    platform::FakeSoundBuffer& buffer = fake.soundBuffer(0);
    unsigned position = 0;
    Device device([&] {
      // 2048 bytes are 512 frames of 4 bytes, about 11.6 ms of sound, so at one step a millisecond
      // the play position runs up to some twelve times faster than real time. Once the device has
      // started, only its thread uses position.
      position = (position + 2048) % buffer.size();
      buffer.setPlayPosition(position);
    });
    std::vector<Ptr<AudioClip>> kept;
    // The clips hold 1000, 1700, 2400 and 3100 bytes. Their references stay in kept for the whole
    // run, so the pump never drops the last one of these.
    for (int i = 0; i < 4; ++i)
      kept.push_back(new CountedClip(std::string(1000 + 700 * i, static_cast<char>(i + 1))));
    ASSERT_TRUE(output.start());
    int lastVoice = -1;
    for (int i = 0; i < 3000; ++i) {
      AudioClip* clip = kept[i % 4];
      switch (i % 10) {
      case 0:
      case 1:
        // The play at i = 0 sets lastVoice before setVolume and isPlaying use it. The two play
        // cases reach all four clips: i = 0, 1, 10 and 11 pick clips 0, 1, 2 and 3.
        lastVoice = output.play(clip, 0.5f, i % 3 == 0, i % 8);
        break;
      case 2:
        output.setVolume(lastVoice, (i % 7) * 0.3f);
        break;
      case 3:
        output.stop(clip);
        break;
      case 4: {
        // The pump lets go of the last reference when the voice ends.
        Ptr<AudioClip> passing = new CountedClip(std::string(64 * (i % 5), 'p'));
        output.play(passing, 1.0f, false, 7);
        break;
      }
      case 5:
        output.setTrackVolume((i % 11) / 10.0f, i % 8);
        // A limit of 2 is set at i = 5, 55, 105 and so on; the calls between them pass -1.
        output.setTrackMaxVoices(i % 8, i % 50 == 5 ? 2 : -1);
        break;
      case 6:
        output.isPlaying(clip);
        output.isPlaying(lastVoice);
        output.setMasterVolume((i % 4) * 0.25f);
        break;
      case 7:
        // Six restarts, at i = 7, 507 and on to 2507. The results are not looked at here:
        // isRunning() after the loop shows whether the last one worked.
        if (i % 500 == 7) {
          output.stop();
          output.start();
        }
        break;
      case 8:
        if (i % 300 == 8)
          output.stopAll();
        break;
      default:
        // Now and then, let the pump have a few rounds.
        platform::sleepMillis(i % 100 == 9 ? 1 : 0);
      }
    }
    output.stopAll();
    for (int t = 0; t < 8; ++t)
      output.setTrackMaxVoices(t, -1);
    // The pump drops the passing clips at moments the main thread can't predict, hence the
    // polling. The 4 that remain are those in kept.
    EXPECT_TRUE(eventually([&] { return s_clipsAlive == clipsBefore + 4; }))
        << s_clipsAlive << " clips alive";
    for (const Ptr<AudioClip>& clip : kept)
      EXPECT_FALSE(output.isPlaying(clip));
    EXPECT_TRUE(output.isRunning());
  }
  EXPECT_EQ(s_clipsAlive, clipsBefore);
}

namespace {

class Counter : public audio::AudioInputListener {
public:
  void dataCaptured(const void*, int bytes, const AudioFormat*) override { captured += bytes; }
  void recordingFinished(const void*, int, const AudioFormat*, int) override { ++finished; }
  std::atomic<long> captured{0};
  std::atomic<int> finished{0};
};

} // namespace

TEST(ThreadedAudio, ListenersAndRecordingsChangeWhileTheCaptureThreadCopies) {
  FakeSound fake;
  // Declared outside the inner block so that both listeners outlive the input they are registered
  // with.
  Counter a, b;
  {
    audio::AudioInput input(kFormat);
    audio::AudioInputImpl* impl = input.impl();
    platform::FakeCaptureBuffer& buffer = fake.captureBuffer(0);
    const std::string block(2048, '\x11');
    Device device([&] { buffer.capture(block.data(), 2048); });
    ASSERT_TRUE(input.start());
    impl->addListener(&a);
    lang::Array<char> latest;
    for (int i = 0; i < 2000; ++i) {
      switch (i % 5) {
      case 0:
        impl->addListener(&b);
        break;
      case 1:
        impl->record(i, 100 + i);
        break;
      case 2:
        impl->getLatestBlock(&latest);
        break;
      case 3:
        impl->removeListener(&b);
        break;
      default:
        if (i % 400 == 4) {
          input.stop();
          input.start();
        }
        platform::sleepMillis(i % 100 == 9 ? 1 : 0);
      }
    }
    EXPECT_TRUE(eventually([&] { return impl->recordingCount() == 0; }));
    // Each case of i % 5 gets 400 turns, so record() ran 400 times. Listener a was registered
    // throughout and must hear one end for each, even for a recording that a stop() at i = 4, 404
    // and so on interrupts.
    EXPECT_TRUE(eventually([&] { return a.finished == 400; })) << a.finished;
    impl->removeListener(&a);
  }
  EXPECT_GT(a.captured, 0);
}
