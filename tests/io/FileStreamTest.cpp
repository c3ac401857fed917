/*
 * Tests reading and writing of plain files through two pairs of streams: the File streams, which
 * open a path directly, and the AppData streams, which place names under a configurable folder.
 * The fixture supplies a temporary folder, and the tests check contents, positions and the exact
 * messages of failures. An output stream is ended before its file is read back. The AppData path
 * is a process-wide setting, which the fixture resets after each test.
 */
#include "FileFixture.h"
#include "io/AppData.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/FileInputStream.h"
#include "io/FileNotFoundException.h"
#include "io/FileOutputStream.h"
#include "io/IOException.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

using lang::String;

using iotest::readAll;
using iotest::text;
using iotest::thrown;

namespace {

class FileStreamTest : public ::testing::Test {
protected:
  void TearDown() override { io::setAppDataPath(""); }

  iotest::TempFolder dir;
};

TEST_F(FileStreamTest, OpenFailuresNameTheFile) {
  const std::string base = dir / "missing_";
  for (size_t length : {size_t(10), size_t(128), size_t(129), size_t(200)}) {
    // std::min keeps the unsigned difference from wrapping when base is already longer than
    // length; the name is then base itself.
    const std::string name = base + std::string(length - std::min(length, base.size()), 'n');
    // A name over 128 bytes is cut to "... " and its last 124 bytes, 128 in total. At 129 bytes
    // the first 5 are dropped, at 200 the first 76.
    const std::string shown = name.size() <= 128 ? name : "... " + name.substr(name.size() - 124);
    EXPECT_EQ(thrown<io::IOException>([&] { io::FileInputStream in(name.c_str()); }),
              "Failed to open " + shown);
    EXPECT_EQ(thrown<io::IOException>([&] { io::AppDataInputStream in(name.c_str()); }),
              "Failed to open " + shown);
  }
  // Output streams show the whole name; only the plain one is a FileNotFoundException.
  const std::string folder = dir / std::string(150, 'f') + "/out.bin";
  EXPECT_EQ(thrown<io::FileNotFoundException>([&] { io::FileOutputStream out(folder.c_str()); }),
            "Failed to open " + folder + " for writing");
  const std::string both = "Failed to open " + folder + " for writing";
  EXPECT_EQ(thrown<io::IOException>([&] { io::AppDataOutputStream out(folder.c_str()); }), both);
  // The AppData stream fails with an IOException that is no FileNotFoundException, so thrown
  // reports it with its prefix for an unexpected type.
  EXPECT_EQ(thrown<io::FileNotFoundException>([&] { io::AppDataOutputStream out(folder.c_str()); }),
            "another exception: " + both);
}

TEST_F(FileStreamTest, ReadAndWriteFailuresCarryTheCount) {
  // A folder does not open as a file.
  EXPECT_EQ(thrown<io::IOException>([&] { io::FileInputStream in(dir.path().c_str()); }),
            "Failed to open " + dir.path());
  // The process's memory opens but its first page cannot be read.
  EXPECT_EQ(thrown<io::IOException>([&] {
              io::FileInputStream in("/proc/self/mem");
              char buf[10];
              in.read(buf, 10);
            }),
            "Failed to read 10 bytes from /proc/self/mem");
  // Writes to /dev/full fail for lack of space; the check skips this part where the device is
  // absent or not writable.
  if (access("/dev/full", W_OK) == 0) {
    const std::string big(1 << 16, 'x'); // more than the stdio buffer, so it reaches the device
    EXPECT_EQ(thrown<io::IOException>(
                  [&] { io::FileOutputStream("/dev/full").write(big.data(), int(big.size())); }),
              "Failed to write 65536 bytes to /dev/full");
  }
}

TEST_F(FileStreamTest, LooseFileReadSkipAndPosition) {
  const std::string bytes = "0123456789";
  {
    // The inner scope ends the stream, so the file is complete before it is opened for reading.
    io::FileOutputStream out((dir / "loose.bin").c_str());
    out.write(bytes.data(), 4);
    out.write(bytes.data() + 4, 6);
    out.write(bytes.data(), 0);
    EXPECT_EQ(text(out.toString()), dir / "loose.bin");
  }
  io::FileInputStream in((dir / "loose.bin").c_str());
  EXPECT_EQ(text(in.toString()), dir / "loose.bin");
  EXPECT_EQ(in.available(), 10);
  EXPECT_EQ(readAll(in), bytes);
  EXPECT_EQ(in.available(), 0);

  // {offset, whence, succeeds, position afterwards}; each starts at position 3.
  const struct {
    int offset, whence;
    bool ok;
    int at;
  } moves[] = {
      {0, 0, true, 0},  {7, 0, true, 7},   {2, 1, true, 5},    {-3, 1, true, 0},
      {0, 2, true, 10}, {-4, 2, true, 6},  {-1, 0, false, 3},  {-4, 1, false, 3},
      {0, 3, false, 3}, {0, -1, false, 3}, {-11, 2, false, 3},
  };
  // A target before the start or an unknown whence is refused and the position stays at 3: {-4, 1}
  // aims at 3 - 4 = -1. {2, 1} moves to 5 and leaves 5 bytes. The reset comes first in each round
  // because readAll leaves the stream at its end.
  for (const auto& m : moves) {
    ASSERT_TRUE(in.setPosition(3, 0));
    EXPECT_EQ(in.setPosition(m.offset, m.whence), m.ok) << m.offset << " " << m.whence;
    EXPECT_EQ(in.available(), 10 - m.at) << m.offset << " " << m.whence;
    EXPECT_EQ(readAll(in), bytes.substr(size_t(m.at))) << m.offset << " " << m.whence;
  }

  // Skips stop at the end; a position beyond it leaves nothing to read.
  ASSERT_TRUE(in.setPosition(6, 0));
  EXPECT_EQ(in.skip(100), 4);
  EXPECT_EQ(in.skip(1), 0);
  ASSERT_TRUE(in.setPosition(2, 0));
  // A negative skip returns 0 and does not move back, so the next skip goes from 2 to 5.
  EXPECT_EQ(in.skip(-5), 0);
  EXPECT_EQ(in.skip(3), 3);
  EXPECT_EQ(readAll(in), "56789");
  ASSERT_TRUE(in.setPosition(20, 0));
  EXPECT_EQ(in.available(), 0);
  EXPECT_EQ(in.skip(5), 0);
  char c;
  EXPECT_EQ(in.read(&c, 1), 0);
}

TEST_F(FileStreamTest, AppDataStreamsLiveInThePerUserFolder) {
  io::setAppDataPath(dir.path().c_str());
  const std::string settings = "settings = { volume = 7 }\n";
  {
    // "saves/.." folds away, so no saves folder has to exist.
    io::AppDataOutputStream out("saves/../settings.lua");
    EXPECT_EQ(text(out.toString()), dir / "settings.lua");
    out.write(settings.data(), int(settings.size()));
  }
  EXPECT_EQ(dir.read("settings.lua"), settings);

  // A leading separator does not make the name absolute: it is still joined to the per-user
  // folder.
  io::AppDataInputStream in("\\settings.lua");
  EXPECT_EQ(text(in.toString()), dir / "settings.lua");
  EXPECT_EQ(in.available(), int(settings.size()));
  EXPECT_EQ(in.skip(11), 11);
  EXPECT_EQ(in.available(), int(settings.size()) - 11);
  EXPECT_EQ(readAll(in), settings.substr(11));
  EXPECT_EQ(in.skip(5), 0);
  EXPECT_TRUE(in.setPosition(-3, 2));
  EXPECT_EQ(readAll(in), settings.substr(settings.size() - 3));
  EXPECT_TRUE(in.setPosition(2, 0));
  EXPECT_TRUE(in.setPosition(2, 1));
  EXPECT_EQ(in.available(), int(settings.size()) - 4);
  EXPECT_FALSE(in.setPosition(0, 3));
  EXPECT_EQ(in.available(), int(settings.size()) - 4);

  // A skip longer than the scratch buffer reads through it in rounds.
  const std::string big(1000, 'b');
  // The temporary stream ends with this statement, so the 1003 bytes are in the file when the next
  // one opens it.
  io::AppDataOutputStream("big.bin").write((big + "end").data(), 1003);
  io::AppDataInputStream bigIn("big.bin");
  EXPECT_EQ(bigIn.skip(1000), 1000);
  EXPECT_EQ(readAll(bigIn), "end");

  // With no per-user folder the names are used as given.
  io::setAppDataPath("");
  EXPECT_EQ(text(io::AppDataInputStream((dir / "big.bin").c_str()).toString()), dir / "big.bin");
}

TEST_F(FileStreamTest, OpensNamesWhoseLetterCaseDiffers) {
  dir.write("Data/Img.PNG", "picture");
  support::LogCapture log;
  // The stream keeps the name as asked, while the log names the file that was found. Two opens
  // leave a single log entry, so a repeated match is not reported again.
  const std::string asked = dir.path() + "\\data\\img.png";
  for (int i = 0; i < 2; ++i) {
    io::FileInputStream in(asked.c_str());
    EXPECT_EQ(readAll(in), "picture");
    EXPECT_EQ(text(in.toString()), asked);
  }
  EXPECT_EQ(log.countContaining(dir.path() + "/Data/Img.PNG"), 1) << log.text();

  // An exact name wins over its case variants; two variants and no exact name: no match.
  dir.write("DATA/Img.PNG", "other");
  // From here on Data and DATA both exist, so "data" is ambiguous for reading and, further down,
  // for writing. The test needs a file system that tells letter case apart.
  io::FileInputStream exact((dir / "DATA/Img.PNG").c_str());
  EXPECT_EQ(readAll(exact), "other");
  EXPECT_EQ(
      thrown<io::IOException>([&] { io::FileInputStream in((dir / "data/img.png").c_str()); }),
      "Failed to open " + dir / "data/img.png");
  dir.write("Data/Two.txt", "a");
  dir.write("Data/TWO.txt", "b");
  EXPECT_EQ(
      thrown<io::IOException>([&] { io::FileInputStream in((dir / "Data/two.txt").c_str()); }),
      "Failed to open " + dir / "Data/two.txt");

  // Writing matches the folders and keeps the file name.
  dir.write("Saves/keep", "");
  io::FileOutputStream((dir / "saves/New.Txt").c_str()).write("new", 3);
  EXPECT_EQ(dir.read("Saves/New.Txt"), "new");
  EXPECT_EQ(thrown<io::FileNotFoundException>(
                [&] { io::FileOutputStream out((dir / "data/y.txt").c_str()); }),
            "Failed to open " + dir / "data/y.txt" + " for writing");
}

} // namespace
