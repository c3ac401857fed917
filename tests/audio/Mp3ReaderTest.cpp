#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"
#include "audio/AudioMixer.h"
#include "audio/AudioReader.h"
#include "io/IOException.h"
#include "lang/Ptr.h"

#include "support/Python.h"

#include "AudioTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using audio::AudioClip;
using audio::AudioClipCursor;
using lang::Ptr;

namespace {

bool haveTools() { return audiotest::haveTools("lame mpg123"); }

// A WAV of tones and noise written by Python, encoded by lame; mpg123's
// raw 16-bit decode of it is the reference.
struct Mp3File {
  Mp3File(const audiotest::TempFolder& folder, const char* base, int channels, int rate, double seconds,
          const char* lameOptions)
      : mp3(folder / (std::string(base) + ".mp3")) {
    const std::string wav = folder / (std::string(base) + ".wav");
    const std::string raw = folder / (std::string(base) + ".raw");
    std::vector<std::string> done = support::pythonLines(
        "import math, struct, sys, wave\n"
        "path, channels, rate, seconds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])\n"
        "seed = 12345\n"
        "frames = []\n"
        "for i in range(int(rate * seconds)):\n"
        "    seed = (seed * 1103515245 + 12345) % 2**31\n"
        "    noise = (seed >> 16) % 2001 - 1000\n"
        "    for c in range(channels):\n"
        "        v = 9000 * math.sin(2 * math.pi * (440 + 220 * c) * i / rate) + noise\n"
        "        frames.append(struct.pack(\"<h\", int(v)))\n"
        "w = wave.open(path, \"wb\")\n"
        "w.setnchannels(channels)\n"
        "w.setsampwidth(2)\n"
        "w.setframerate(rate)\n"
        "w.writeframes(b\"\".join(frames))\n"
        "w.close()\n"
        "print(\"ok\")\n",
        {wav, std::to_string(channels), std::to_string(rate), std::to_string(seconds)});
    EXPECT_EQ(1u, done.size()) << "python3 failed to write " << wav;
    const std::string command = std::string("lame --quiet ") + lameOptions + " '" + wav + "' '" + mp3 +
                                "' </dev/null && mpg123 -q -s '" + mp3 + "' >'" + raw + "' 2>/dev/null";
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    reference = folder.read(std::string(base) + ".raw");
    EXPECT_FALSE(reference.empty());
  }

  std::string mp3;
  std::string reference;
};

// Reads from cursor's position to the end in pieces of piece bytes.
std::string readToEnd(AudioClip& clip, AudioClipCursor* cursor, int piece) {
  std::string all;
  std::vector<char> buffer(static_cast<size_t>(piece));
  for (int n; (n = clip.read(buffer.data(), piece, cursor)) > 0;)
    all.append(buffer.data(), static_cast<size_t>(n));
  return all;
}

// Offset of the first byte where b differs from a, -1 when it holds the same.
long firstDifference(const std::string& a, const std::string& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i])
      return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(n);
}

} // namespace

// Decoding through the feed interface equals mpg123's own decode byte for
// byte, in any piece size, and again after going back to the start.
TEST(Mp3Reader, DecodesLikeMpg123AlsoAfterSeekingBack) {
  if (!haveTools())
    GTEST_SKIP() << "lame or mpg123 missing";
  audiotest::TempFolder folder;
  const struct {
    const char* base;
    int channels, rate;
    const char* options;
  } files[] = {{"stereo", 2, 44100, "-b 128"}, {"mono", 1, 22050, "-m m -V 4"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.base);
    Mp3File file(folder, f.base, f.channels, f.rate, 0.6, f.options);
    Ptr<AudioClip> clip = new AudioClip(nullptr, lang::String(file.mp3.c_str()));
    EXPECT_EQ(f.channels, clip->getChannels());
    EXPECT_EQ(f.rate, clip->getSamplesPerSecond());
    EXPECT_EQ(16, clip->getBitsPerSample());
    EXPECT_EQ(0, clip->getFormatTag());
    EXPECT_EQ(0, clip->getBlockAlign());
    EXPECT_EQ(0, clip->getBytesPerSecond());
    EXPECT_EQ(-1, clip->getDataLength());

    Ptr<AudioClipCursor> cursor = new AudioClipCursor();
    for (int piece : {4410, 777, 8820}) {
      cursor->rewind();
      std::string decoded = readToEnd(*clip, cursor, piece);
      ASSERT_EQ(file.reference.size(), decoded.size()) << "piece " << piece;
      EXPECT_EQ(-1, firstDifference(file.reference, decoded)) << "piece " << piece;
    }
  }
}

// Two voices on one clip move the shared decoder back and forth; the one
// that is heard plays the right sound, and a looping voice keeps coming round.
TEST(Mp3Reader, TwoVoicesOnOneClip) {
  if (!haveTools())
    GTEST_SKIP() << "lame or mpg123 missing";
  audiotest::TempFolder folder;
  const struct {
    const char* base;
    int channels, rate;
    const char* options;
  } files[] = {{"cbr", 2, 44100, "-b 96"}, {"vbr", 1, 22050, "-m m -V 2"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.base);
    Mp3File file(folder, f.base, f.channels, f.rate, 0.4, f.options);
    Ptr<AudioClip> clip = new AudioClip(nullptr, lang::String(file.mp3.c_str()));
    audio::AudioMixer mixer;
    mixer.start();
    const audio::AudioFormat format(f.channels, 16, f.rate);
    // Voice 0 starts alone; voice 1 joins three pieces later at volume 0,
    // so the output is voice 0's sound alone.
    mixer.play(clip, 1.0f, true, 0);
    std::string piece(1766, '\0'); // not whole stereo frames
    std::string heard;
    const std::string& ref = file.reference;
    for (int round = 0; heard.size() < 2 * ref.size() + 5000; ++round) {
      if (round == 3)
        mixer.play(clip, 0.0f, true, 1);
      mixer.mix16(format, &piece[0], static_cast<int>(piece.size()));
      heard += piece;
    }
    EXPECT_EQ(-1, firstDifference(ref, heard.substr(0, ref.size())));
    EXPECT_EQ(-1, firstDifference(ref, heard.substr(ref.size(), ref.size())));
    EXPECT_EQ(-1, firstDifference(ref.substr(0, 5000), heard.substr(2 * ref.size(), 5000)));
    EXPECT_EQ(2, mixer.getTrackVoiceCount(0) + mixer.getTrackVoiceCount(1));
  }
}

// Files named .mp3 that hold no MP3 stream fail at once, whatever their size.
TEST(Mp3Reader, NonMp3DataFailsTheHeaderSearch) {
  audiotest::TempFolder folder;
  std::string noise;
  for (int i = 0; i < 50000; ++i)
    noise += static_cast<char>((i * 37) ^ (i >> 3));
  const struct {
    const char* name;
    std::string content;
  } files[] = {{"empty.mp3", ""}, {"text.mp3", "this is not an mp3 file at all"},
               {"zeros.mp3", std::string(20000, '\0')}, {"noise.mp3", noise}};
  for (const auto& f : files) {
    folder.write(f.name, f.content);
    const std::string path = folder / f.name;
    try {
      Ptr<AudioClip> clip = new AudioClip(nullptr, lang::String(path.c_str()));
      ADD_FAILURE() << f.name << " was accepted";
    } catch (const io::IOException& e) {
      EXPECT_EQ("Failed to read MP3 header while reading " + path, std::string(e.getMessageText().c_str()));
    }
  }
  // A failed set-up leaves the library usable for the next reader.
  if (haveTools()) {
    Mp3File file(folder, "after", 1, 22050, 0.1, "-m m -b 64");
    Ptr<AudioClip> clip = new AudioClip(nullptr, lang::String(file.mp3.c_str()));
    Ptr<AudioClipCursor> cursor = new AudioClipCursor();
    EXPECT_EQ(-1, firstDifference(file.reference, readToEnd(*clip, cursor, 1000)));
  }
}
