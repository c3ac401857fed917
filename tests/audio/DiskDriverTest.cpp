// End to end through SDL's "disk" audio driver, which plays into a file and
// records from one, at the pace of a real device.
#include "audio/AudioClip.h"
#include "audio/common/AudioInput.h"
#include "audio/win32/AudioInputImpl.h"
#include "audio/AudioInputListener.h"
#include "audio/common/AudioOutput.h"
#include "lang/Exception.h"
#include "lang/Ptr.h"
#include "platform/Clock.h"
#include "platform/Thread.h"

#include "support/Python.h"
#include "support/Eventually.h"
#include "support/OutputCapture.h"
#include "support/ScopedEnv.h"
#include "support/Shell.h"
#include "support/StopSignalMasks.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

using audio::AudioClip;
using audio::AudioFormat;
using audio::AudioOutput;
using lang::Ptr;
using support::TempFolder;

namespace {

const AudioFormat kFormat(2, 16, 44100);
const unsigned kBufferBytes = 8820;

using Environment = support::ScopedEnv;

// Selects the disk driver with its files in folder. Each block of 512
// frames (11.6 ms of sound) takes it 30 ms, so a busy machine stalling the
// pump for a while does not make the device play stale bytes.
void useDiskDriver(Environment& env, const TempFolder& folder) {
  env.set("SDL_AUDIODRIVER", "disk");
  env.set("SDL_DISKAUDIODELAY", "30");
  env.set("SDL_DISKAUDIOFILE", (folder / "out.raw"));
  env.set("SDL_DISKAUDIOFILEIN", (folder / "in.raw"));
}

// Writes sound.wav (stereo, 16 bits, 44100 Hz; two tones left, one right)
// and its bare samples as sound.raw with Python's wave module; returns the
// samples.
std::string writeSound(const TempFolder& folder, int frames) {
  std::vector<std::string> lines = support::pythonLines(
      "import math, struct, sys, wave\n"
      "wav, raw, frames = sys.argv[1], sys.argv[2], int(sys.argv[3])\n"
      "data = bytearray()\n"
      "for i in range(frames):\n"
      "    t = i / 44100.0\n"
      "    left = 20000 * math.sin(2 * math.pi * 441 * t) + 6000 * math.sin(2 * math.pi * 1733 * t)\n"
      "    right = 18000 * math.cos(2 * math.pi * 300 * t + 0.5)\n"
      "    data += struct.pack(\"<hh\", int(left), int(right))\n"
      "w = wave.open(wav, \"wb\")\n"
      "w.setnchannels(2)\n"
      "w.setsampwidth(2)\n"
      "w.setframerate(44100)\n"
      "w.writeframes(bytes(data))\n"
      "w.close()\n"
      "open(raw, \"wb\").write(bytes(data))\n"
      "print(len(data))\n",
      {(folder / "sound.wav"), (folder / "sound.raw"), std::to_string(frames)});
  EXPECT_EQ(lines, std::vector<std::string>{std::to_string(frames * 4)}) << "python3 failed";
  return folder.read("sound.raw");
}

long fileSize(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 ? static_cast<long>(s.st_size) : -1;
}

using support::eventually;

// Plays sound.wav once at a master volume and gives back what the device
// wrote: silence, the sound, silence.
std::string playThroughDisk(const TempFolder& folder, float masterVolume) {
  std::string out = (folder / "out.raw");
  {
    AudioOutput output(kFormat);
    Ptr<AudioClip> clip = new AudioClip(&output, (folder / "sound.wav").c_str());
    output.setMasterVolume(masterVolume);
    EXPECT_TRUE(output.start());
    EXPECT_EQ(output.play(clip, 1.0f, false, 0), 0);
    EXPECT_TRUE(eventually([&] { return !output.isPlaying(clip); })) << "the clip never ended";
    // Its last bytes are in the buffer now: wait until the device has played
    // it through once more, and a margin (the file lags behind the device by
    // its stdio buffer).
    long played = fileSize(out);
    EXPECT_TRUE(eventually([&] { return fileSize(out) >= played + 2 * kBufferBytes + 8192; }))
        << "the device stopped playing";
    output.stop();
  }
  return folder.read("out.raw");
}

// sox's RMS amplitude of raw stereo 16-bit samples (0 to 1), -1 on failure.
double soxRms(const std::string& path) {
  std::string out = support::shellOutput(
      "sox -t raw -r 44100 -e signed-integer -b 16 -c 2 '" + path + "' -n stat");
  // "RMS     amplitude:     0.5": the blanks in the pattern match any run.
  double rms = -1;
  for (size_t at = out.find("RMS"); at != std::string::npos && rms < 0; at = out.find("RMS", at + 1))
    std::sscanf(out.c_str() + at, "RMS amplitude: %lf", &rms);
  return rms;
}

int16_t sampleAt(const std::string& b, size_t i) {
  return static_cast<int16_t>(static_cast<unsigned char>(b[i]) |
                              static_cast<unsigned char>(b[i + 1]) << 8);
}

} // namespace

TEST(DiskDriver, UnityGainPlaysTheClipByteForByte) {
  TempFolder folder;
  Environment env;
  useDiskDriver(env, folder);
  std::string sound = writeSound(folder, 5000);
  ASSERT_EQ(sound.size(), 20000u);

  std::string out = playThroughDisk(folder, 1.0f);
  size_t at = out.find(sound);
  ASSERT_NE(at, std::string::npos) << "the clip is not in the " << out.size() << " bytes played";
  EXPECT_EQ(at % 4, 0u);
  // Only silence around it.
  EXPECT_EQ(out.find_first_not_of('\0'), out.find_first_not_of('\0', at));
  EXPECT_EQ(out.find_first_not_of('\0', at + sound.size()), std::string::npos);
}

TEST(DiskDriver, HalfMasterVolumeIsMinusFiftyDecibels) {
  TempFolder folder;
  Environment env;
  useDiskDriver(env, folder);
  std::string sound = writeSound(folder, 5000);
  std::string out = playThroughDisk(folder, 0.5f);

  // The stretch of the sound: from its first audible frame on.
  size_t first = out.find_first_not_of('\0');
  ASSERT_NE(first, std::string::npos) << "nothing audible came out";
  first -= first % 4;
  ASSERT_GE(out.size(), first + sound.size());
  std::string quiet = out.substr(first, sound.size());
  int peak = 0;
  for (size_t i = 0; i < quiet.size(); i += 2)
    peak = std::max(peak, std::abs(static_cast<int>(sampleAt(quiet, i))));
  EXPECT_LT(peak, 100) << "the volume was not applied";
  folder.write("quiet.raw", quiet);

  double loud = soxRms((folder / "sound.raw"));
  double soft = soxRms((folder / "quiet.raw"));
  ASSERT_GT(loud, 0) << "sox failed";
  ASSERT_GT(soft, 0) << "sox failed";
  EXPECT_NEAR(20 * std::log10(soft / loud), -50.0, 0.05) << soft << " against " << loud;
}

namespace {

// Collects every captured byte.
class Collector : public audio::AudioInputListener {
public:
  void dataCaptured(const void* data, int bytes, const AudioFormat*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    bytes_.append(static_cast<const char*>(data), static_cast<size_t>(bytes));
  }
  void recordingFinished(const void*, int, const AudioFormat*, int) override {}
  std::string bytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
  }

private:
  mutable std::mutex mutex_;
  std::string bytes_;
};

} // namespace

TEST(DiskDriver, CaptureReadsTheInputFileInOrder) {
  TempFolder folder;
  Environment env;
  useDiskDriver(env, folder);
  // The capture buffer holds 50 ms of sound, about four of the driver's
  // blocks, and a reader that falls further behind loses what was written
  // over, as a device's would. At 250 ms a block the capture thread may be
  // held up for about a second on a busy machine before a byte is lost.
  env.set("SDL_DISKAUDIODELAY", "250");
  std::string sound = writeSound(folder, 5000);
  folder.write("in.raw", sound);

  Collector collector;
  {
    audio::AudioInput input(kFormat);
    input.impl()->addListener(&collector);
    // Nothing is taken from the file before start.
    ASSERT_TRUE(input.start());
    EXPECT_TRUE(eventually([&] { return collector.bytes().size() >= sound.size() + 4096; }));
    input.stop();
    input.impl()->removeListener(&collector);
  }
  std::string got = collector.bytes();
  ASSERT_GE(got.size(), sound.size());
  EXPECT_TRUE(got.compare(0, sound.size(), sound) == 0) << "captured bytes differ from the file";
  // After the file's end the driver records silence.
  EXPECT_EQ(got.find_first_not_of('\0', sound.size()), std::string::npos);
}

TEST(SdlDrivers, DummyDevicePlaysAClipToItsEnd) {
  Environment env;
  env.set("SDL_AUDIODRIVER", "dummy");
  AudioOutput output(AudioFormat(1, 8, 22050));
  std::string bytes(2000, '\x40');
  Ptr<AudioClip> clip = new AudioClip(&output, bytes.data(), 2000, AudioFormat(1, 8, 22050));
  ASSERT_TRUE(output.start());
  ASSERT_EQ(output.play(clip, 1.0f, false, 0), 0);
  EXPECT_TRUE(eventually([&] { return !output.isPlaying(clip); }));
  output.stop();
  EXPECT_FALSE(output.isRunning());
}

// A stop signal reaches the main thread only: no thread that playing or
// recording starts (the pump, the capture thread, the driver's own) takes it.
TEST(SdlDrivers, TheSoundThreadsLeaveTheStopSignalsToTheMainThread) {
  TempFolder folder;
  Environment env;
  useDiskDriver(env, folder);
  folder.write("in.raw", std::string(44100, '\x10'));
  Collector collector;
  AudioOutput output(kFormat);
  audio::AudioInput input(kFormat);
  input.impl()->addListener(&collector);
  ASSERT_TRUE(output.start());
  ASSERT_TRUE(input.start());
  EXPECT_TRUE(eventually([&] { return !collector.bytes().empty(); }));
  EXPECT_EQ(support::threadsTakingStopSignals(), std::vector<std::string>());
  EXPECT_FALSE(support::callerBlocks(SIGINT));
  EXPECT_FALSE(support::callerBlocks(SIGTERM));
  input.stop();
  input.impl()->removeListener(&collector);
  output.stop();
}

TEST(SdlDrivers, RefusedCaptureDevicesThrowTheDeviceMessages) {
  TempFolder folder;
  struct Case {
    const char* driver;
    const char* error;
  } cases[] = {
      {"no-such-driver", "DirectSoundCaptureCreate8 failed"},
      {"disk", "AudioInput creation failed"}, // no input file to read
  };
  for (const Case& c : cases) {
    Environment env;
    useDiskDriver(env, folder);
    env.set("SDL_AUDIODRIVER", c.driver);
    std::string error;
    try {
      audio::AudioInput input(kFormat);
    } catch (const lang::Exception& e) {
      error = e.getMessageText().c_str();
    }
    EXPECT_EQ(error, c.error) << c.driver;
  }
}

namespace {

// The drivers that cannot open a playback device on any machine: a name that
// is none, the disk driver writing into a folder that does not exist, and
// ALSA asked for a device it has not got (which its library reports on
// standard error, line by line, unless told otherwise).
struct NoDevice {
  const char* driver;
  const char* variable;
  const char* value;
  const char* reason; // part of SDL's reason, in the notice
};

const NoDevice kNoDevices[] = {
    {"no-such-driver", nullptr, nullptr, "'no-such-driver' not available"},
    {"disk", "SDL_DISKAUDIOFILE", "/nonexistent-folder/out.raw", "/nonexistent-folder/out.raw"},
    {"alsa", "AUDIODEV", "no-such-pcm", ""},
};

void useNoDevice(Environment& env, const NoDevice& d) {
  env.set("SDL_AUDIODRIVER", d.driver);
  env.set("TREBUCHET_LOG", nullptr); // standard error as a player's terminal has it
  if (d.variable)
    env.set(d.variable, d.value);
}

const char kNotice[] = "platform: no sound device (";

} // namespace

// Without a device that opens, the output plays into a silent buffer at a
// device's pace: a clip takes its length to play, pauses while the output is
// stopped, and the terminal shows one notice and no library's lines.
TEST(SdlDrivers, WithoutADeviceTheOutputPlaysSilentlyInRealTime) {
  const AudioFormat format(1, 16, 22050);
  const int clipFrames = 22050 * 2 / 5; // 0.4 s
  std::string samples(clipFrames * 2, '\x10');
  for (const NoDevice& d : kNoDevices) {
    SCOPED_TRACE(d.driver);
    Environment env;
    useNoDevice(env, d);
    support::OutputCapture terminal(STDERR_FILENO);
    std::string error;
    try {
      AudioOutput output(format);
      std::string said = terminal.finish();
      EXPECT_EQ(said.find(kNotice), 0u) << said;
      EXPECT_NE(said.find(d.reason), std::string::npos) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
      EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;

      Ptr<AudioClip> clip = new AudioClip(&output, samples.data(), clipFrames * 2, format);
      output.setMasterVolume(0.5f);
      EXPECT_FLOAT_EQ(output.getMasterVolume(), 0.5f);
      // Stopped, nothing is taken.
      ASSERT_EQ(output.play(clip, 1.0f, false, 0), -1);
      // The time it runs: from before each start to after its stop.
      int64_t from = platform::monotonicMicroseconds();
      ASSERT_TRUE(output.start());
      ASSERT_TRUE(output.isRunning());
      ASSERT_EQ(output.play(clip, 1.0f, false, 0), 0);
      output.stop();
      int64_t ran = platform::monotonicMicroseconds() - from;
      platform::sleepMillis(600);
      EXPECT_TRUE(output.isPlaying(clip)) << "the clip played on while the output was stopped";
      from = platform::monotonicMicroseconds();
      ASSERT_TRUE(output.start());
      EXPECT_TRUE(eventually([&] { return !output.isPlaying(clip); })) << "the clip never ended";
      ran += platform::monotonicMicroseconds() - from;
      // The mix runs at most a buffer (50 ms) ahead of the device, so the
      // 0.4 s clip cannot end in less than 0.35 s of running (a busy machine
      // only makes it later).
      EXPECT_GE(ran, 340000) << "0.4 s of sound took " << ran << " us";
      output.stop();
      EXPECT_FALSE(output.isRunning());
    } catch (const lang::Exception& e) {
      error = e.getMessageText().c_str();
    }
    EXPECT_EQ(error, "");
  }
}

// A format that no output can have is refused as with a device.
TEST(SdlDrivers, WithoutADeviceFormatsAreCheckedAsEver) {
  const struct {
    AudioFormat format;
    const char* error;
  } cases[] = {
      {AudioFormat(3, 24, 44100), "Unsupported count of channels while creating AudioOutput"},
      {AudioFormat(2, 24, 44100), "Unsupported bits per sample while creating AudioOutput"},
      {AudioFormat(2, 16, 44000), "Unsupported samples per second while creating AudioOutput"},
  };
  for (const NoDevice& d : kNoDevices) {
    for (const auto& c : cases) {
      Environment env;
      useNoDevice(env, d);
      support::OutputCapture terminal(STDERR_FILENO);
      std::string error;
      try {
        AudioOutput output(c.format);
      } catch (const lang::Exception& e) {
        error = e.getMessageText().c_str();
      }
      EXPECT_EQ(error, c.error) << d.driver;
      // Refused before any device is looked for.
      EXPECT_EQ(terminal.finish().find(kNotice), std::string::npos) << d.driver;
    }
  }
}
