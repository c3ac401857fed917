/*
 * Checks that WAV files open with the right format and give back exactly the bytes of their data
 * chunk, or fail with the expected message. Expectations come from outside the reader: a Python
 * script prints one line for each file it writes, and sox supplies raw data for the files it
 * encodes. Most checks go through AudioClip and a cursor that keeps the read position; one test
 * calls AudioReader directly with explicit positions. The files live in a temporary folder, so
 * each test must create its own before opening them.
 */
#include "audio/AudioClip.h"
#include "audio/AudioClipCursor.h"
#include "audio/AudioReader.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "lang/Exception.h"
#include "lang/Ptr.h"


#include "AudioTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using audio::AudioClip;
using audio::AudioClipCursor;
using audio::AudioReader;
using lang::Ptr;

namespace {

// Every byte of the clip's data, read at a cursor in pieces of piece bytes.
std::string readAll(AudioClip& clip, int piece) {
  std::string all;
  std::vector<char> buffer(static_cast<size_t>(piece));
  // A new cursor for each call starts at the beginning of the data, so the same clip can be read
  // again with another piece size.
  Ptr<AudioClipCursor> cursor = new AudioClipCursor();
  for (int n; (n = clip.read(buffer.data(), piece, cursor)) > 0;)
    all.append(buffer.data(), static_cast<size_t>(n));
  return all;
}

std::string messageOf(const lang::Exception& e) { return e.getMessageText().c_str(); }

} // namespace

// Files written by tests/audio/wav_fixtures.py: well-formed ones, hostile
// sizes (a "fmt " chunk past the buffer or too short, data sizes past the end
// or 0xFFFFFFFF, chunk sizes of 2^31 and more) and broken headers.
TEST(WavReader, PythonFixtures) {
  audiotest::TempFolder folder;
  std::vector<std::string> lines = audiotest::scriptLines("wav_fixtures.py", {folder.path()});
  // Without this check a script that failed early would leave the loop with nothing to test, and
  // the test would pass.
  ASSERT_GT(lines.size(), 10u) << "python3 wav_fixtures.py failed";
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    std::istringstream fields(line);
    std::string name, outcome;
    // A line holds the file name and an outcome. After "fail" comes the expected message;
    // otherwise five numbers follow: data offset, data length, channels, bits and rate.
    fields >> name >> outcome;
    const std::string file = folder / name;
    if (outcome == "fail") {
      std::string expected;
      // The message contains spaces, so it is the whole rest of the line, less the blanks before
      // it.
      std::getline(fields >> std::ws, expected);
      // {file} stands for the file's own path.
      size_t at = expected.find("{file}");
      if (at != std::string::npos)
        expected.replace(at, 6, file);
      try {
        Ptr<AudioClip> clip = new AudioClip(nullptr, lang::String(file.c_str()));
        ADD_FAILURE() << "no exception";
      } catch (const lang::Exception& e) {
        // Position 0 means that the message begins with the expected text; more detail may follow
        // it.
        EXPECT_EQ(0u, messageOf(e).find(expected)) << messageOf(e);
      }
      continue;
    }
    int offset, length, channels, bits, rate;
    fields >> offset >> length >> channels >> bits >> rate;
    Ptr<AudioClip> clip = new AudioClip(nullptr, lang::String(file.c_str()));
    EXPECT_EQ(offset, clip->reader()->getDataOffset());
    EXPECT_EQ(length, clip->getDataLength());
    EXPECT_EQ(channels, clip->getChannels());
    EXPECT_EQ(bits, clip->getBitsPerSample());
    EXPECT_EQ(rate, clip->getSamplesPerSecond());
    // 1 is the WAVE format tag for PCM.
    EXPECT_EQ(1, clip->getFormatTag());
    const std::string content = folder.read(name);
    const std::string data = length ? content.substr(static_cast<size_t>(offset), static_cast<size_t>(length)) : "";
    // 37 is odd, so pieces end in the middle of 16-bit samples: 99 bytes of data come as 37, 37
    // and 25. The second pass uses a piece size that takes small files in one read.
    EXPECT_EQ(data, readAll(*clip, 37));
    EXPECT_EQ(data, readAll(*clip, 4096));
  }
}

// Reads at and around the end of the data, straight on the reader.
TEST(WavReader, ReadsStopAtTheDataLength) {
  audiotest::TempFolder folder;
  ASSERT_FALSE(audiotest::scriptLines("wav_fixtures.py", {folder.path()}).empty());
  Ptr<io::InputStream> stream = new io::FileInputStream(lang::String((folder / "list_odd.wav").c_str()));
  Ptr<AudioReader> reader = new AudioReader(stream, AudioReader::KIND_WAV);
  ASSERT_EQ(99, reader->getDataLength());
  const std::string content = folder.read("list_odd.wav");
  // Inside the data a read gives the smaller of the length and 99 - position: 20 bytes asked for
  // at 90 give 9. A position at or past the end, a negative one or a length of 0 gives 0.
  const struct {
    int position, length, expected;
  } cases[] = {{0, 99, 99}, {0, 500, 99}, {90, 20, 9}, {98, 1, 1}, {99, 10, 0}, {150, 10, 0}, {-5, 10, 0}, {10, 0, 0}};
  for (const auto& c : cases) {
    // Larger than the longest request of 500, so a read that ignored the end of the data would
    // still fit and show up in the count.
    char buffer[600];
    int n = reader->read(buffer, c.position, c.length);
    ASSERT_EQ(c.expected, n) << c.position << " " << c.length;
    if (n > 0) {
      // The data of list_odd.wav starts at byte 58 of the file, so a read at position 90 is
      // compared with the bytes from 148 on.
      EXPECT_EQ(content.substr(static_cast<size_t>(58 + c.position), static_cast<size_t>(n)),
                std::string(buffer, static_cast<size_t>(n)));
    }
  }
}

// Files that sox writes decode to the same bytes that sox gives as raw data.
TEST(WavReader, SoxFilesMatchSoxRawOutput) {
  if (!audiotest::haveTools("sox"))
    GTEST_SKIP() << "sox missing";
  audiotest::TempFolder folder;
  const struct {
    const char* options;
    int channels, bits, rate;
  } files[] = {{"-r 44100 -c 2 -b 16 -e signed-integer", 2, 16, 44100},
               {"-r 11025 -c 1 -b 8 -e unsigned-integer", 1, 8, 11025},
               {"-r 22050 -c 1 -b 16 -e signed-integer", 1, 16, 22050}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.options);
    const std::string wav = folder / "sox.wav", raw = folder / "sox.raw";
    // The first sox writes a 440 Hz tone of 0.05 s with the given format; the second strips the
    // header. Joined by &&, a failure of either makes the status nonzero.
    const std::string make = std::string("sox -n ") + f.options + " '" + wav +
                             "' synth 0.05 sine 440 2>/dev/null && sox '" + wav + "' -t raw '" +
                             raw + "' 2>/dev/null";
    ASSERT_EQ(0, std::system(make.c_str()));
    Ptr<AudioClip> clip = new AudioClip(nullptr, lang::String(wav.c_str()));
    EXPECT_EQ(f.channels, clip->getChannels());
    EXPECT_EQ(f.bits, clip->getBitsPerSample());
    EXPECT_EQ(f.rate, clip->getSamplesPerSecond());
    // For 2 channels of 16 bits at 44100 this gives blocks of 4 bytes and 176400 bytes a second.
    EXPECT_EQ(f.channels * f.bits / 8, clip->getBlockAlign());
    EXPECT_EQ(f.channels * f.bits / 8 * f.rate, clip->getBytesPerSecond());
    const std::string expected = folder.read("sox.raw");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(static_cast<int>(expected.size()), clip->getDataLength());
    EXPECT_EQ(expected, readAll(*clip, 1000));
  }
}
