/*
 * Tests the bundle index and the input streams that read files out of a bundle's data files. The
 * fixture packs real files with make_bundle.py, loads the index the tool wrote, installs the
 * bundle and compares what a FileInputStream yields with the source bytes. The plain tests feed
 * index text to parse, or add records by hand, and check look-ups, errors and size limits. The
 * installed bundle is process-wide state held as a pointer, so each test that installs one clears
 * it before its bundle is destroyed.
 */
#include "io/FileBundle.h"
#include "FileFixture.h"
#include "io/DataCorruptedException.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "lang/Exception.h"
#include "support/LogCapture.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

using io::FileBundle;
using lang::String;

using iotest::readAll;
using iotest::text;
using iotest::thrown;

namespace {

// size bytes of every value, 0 to 255, in a fixed scramble.
std::string bytesOf(int size, unsigned seed) {
  std::string b;
  for (int i = 0; i < size; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same bytes on each run. The next
    // line keeps bits 16 to 23, as the low bits of such a generator repeat after a short period.
    seed = seed * 1103515245u + 12345u;
    b += char(seed >> 16);
  }
  return b;
}

struct Packed {
  const char* name;
  int size;
};

// Files packed by tools/make_bundle.py into two data files, with "\r\n" line
// ends, ",," between data file and name, '\' separators and one name listed
// twice, installed as the global bundle.
class PackedBundleTest : public ::testing::Test {
protected:
  static constexpr Packed kFiles[] = {
      {"a.bin", 10},         {"empty.bin", 0},    {"levels/one.lua", 300},
      {"img/Big.png", 5000}, {"sounds/s.wav", 1}, {"x/y/z.dat", 77},
  };

  // The source files must exist before the tool runs, and the index before it is loaded. The seed
  // goes up by one per file, so that bytes read from another file's range show up.
  void SetUp() override {
    std::vector<std::string> args{dir / "src",   dir / "data", "--parts",
                                  "2",           "--crlf",     "--double-comma",
                                  "--backslash", "--repeat",   "levels/one.lua"};
    unsigned seed = 1;
    for (const Packed& f : kFiles) {
      dir.write(std::string("src/") + f.name, bytesOf(f.size, seed++));
      args.push_back(f.name);
    }
    ASSERT_EQ(support::toolLines("make_bundle.py", args), std::vector<std::string>{"packed 6 2"});
    const std::string index = dir.read("data/bundleIndex.idx");
    // These two checks prove that the tool's options took effect; without them the tests could
    // pass on an index with none of the odd forms.
    ASSERT_NE(index.find(",,levels\\one.lua,"), std::string::npos) << index;
    ASSERT_NE(index.find("\r\n"), std::string::npos);
    FileBundle::load(base.c_str(), &bundle, (dir / "data/bundleIndex.idx").c_str());
    FileBundle::setGlobalBundle(&bundle);
  }
  void TearDown() override { FileBundle::setGlobalBundle(nullptr); }

  std::string original(const Packed& f) const { return dir.read(std::string("src/") + f.name); }
  // Joined from the same base that load was given, so the resulting path equals the key stored in
  // the bundle.
  String key(const Packed& f) const { return io::PathName(base.c_str(), f.name).path(); }

  iotest::TempFolder dir;
  // Initialised from dir, so it must stay declared after it: members are built in order of
  // declaration.
  const std::string base = dir / "data";
  FileBundle bundle;
};

TEST_F(PackedBundleTest, EveryPackedFileReadsBackByteForByte) {
  EXPECT_EQ(bundle.files().size(), 6);
  for (const Packed& f : kFiles) {
    io::FileInputStream in(key(f));
    EXPECT_EQ(text(in.toString()), text(key(f)));
    EXPECT_EQ(in.available(), f.size) << f.name;
    EXPECT_EQ(readAll(in), original(f)) << f.name;
    char c;
    // The data file may go on with another file's bytes at this point, so a read past the packed
    // size must give 0.
    EXPECT_EQ(in.read(&c, 1), 0) << f.name;
    EXPECT_EQ(in.available(), 0) << f.name;
  }
  EXPECT_TRUE(FileBundle::getDataFile(key(kFiles[2])) == (base + "/pack0.dat").c_str());
}

TEST_F(PackedBundleTest, NoOperationLeavesThePackedRange) {
  for (const Packed& f : kFiles) {
    const int s = f.size;
    const std::string bytes = original(f);
    io::FileInputStream in(key(f));
    // Works in 64 bits because s + INT_MAX would overflow an int. With s = 10, offset -15 from the
    // end gives 10 - 15 = -5, which clamps to 0; offset 1 from the middle gives 6.
    const auto clamp = [s](std::int64_t at) {
      return int(std::min<std::int64_t>(std::max<std::int64_t>(at, 0), s));
    };
    const auto expectAt = [&](int at, const std::string& what) {
      EXPECT_EQ(in.available(), s - at) << f.name << ": " << what;
      EXPECT_EQ(readAll(in), bytes.substr(size_t(at))) << f.name << ": " << what;
    };
    const int offsets[] = {INT_MIN, -s - 5, -s, -1, 0, 1, s / 2, s, s + 5, INT_MAX};
    for (int whence = 0; whence < 3; ++whence) {
      for (int offset : offsets) {
        ASSERT_TRUE(in.setPosition(s / 2, 0));
        const std::int64_t from = whence == 0 ? 0 : whence == 1 ? s / 2 : s;
        // A target outside the file still returns true and lands on the nearer end, whereas a
        // loose file refuses a position before its start.
        EXPECT_TRUE(in.setPosition(offset, whence));
        expectAt(clamp(from + offset),
                 "setPosition(" + std::to_string(offset) + ", " + std::to_string(whence) + ")");
      }
    }
    for (int whence : {-1, 3}) {
      ASSERT_TRUE(in.setPosition(s / 2, 0));
      EXPECT_FALSE(in.setPosition(0, whence));
      expectAt(s / 2, "whence " + std::to_string(whence));
    }
    for (int count : {INT_MIN, -3, 0, 1, s, s + 10, INT_MAX}) {
      ASSERT_TRUE(in.setPosition(s / 2, 0));
      const int skipped = in.skip(count);
      // The count is limited to 0..s and then to the s - s / 2 bytes left. For s = 77 the stream
      // stands at 38, so a count of 77 skips 39 and one of -3 skips 0.
      EXPECT_EQ(skipped, clamp(count) > s - s / 2 ? s - s / 2 : clamp(count)) << count;
      expectAt(s / 2 + skipped, "skip(" + std::to_string(count) + ")");
    }
    ASSERT_TRUE(in.setPosition(0, 0));
    std::string all(size_t(s) + 100, '?');
    EXPECT_EQ(in.read(&all[0], s + 100), s);
    EXPECT_EQ(all.substr(0, size_t(s)), bytes);
  }
}

struct Record {
  const char* key;
  const char* dataFile;
  int offset;
  int size;
};

// Tokens end at ',' or a line feed, empty ones are skipped, and four make a record. A number takes
// its leading digits and saturates, so " +12abc" gives 12 and 99999999999 gives INT_MAX; a
// negative offset or size is refused. A repeated name keeps the later record. A zero byte ends the
// text, and a text without a complete record counts as corrupted.
TEST(FileBundleTest, IndexText) {
  const struct {
    // Held with its length, so that one case can carry text beyond a zero byte.
    std::string text;
    bool corrupted;
    std::vector<Record> records;
  } cases[] = {
      {"d.dat,a.png,0,10\r\n", false, {{"base/a.png", "base/d.dat", 0, 10}}},
      {"d.dat,,a.png,,,0,10\n\n,", false, {{"base/a.png", "base/d.dat", 0, 10}}},
      {"\n,d.dat\na.png\n0\n10", false, {{"base/a.png", "base/d.dat", 0, 10}}},
      {"d.dat,a.png, +12abc,-0x\r", false, {{"base/a.png", "base/d.dat", 12, 0}}},
      {"d.dat,a.png,abc,\t7", false, {{"base/a.png", "base/d.dat", 0, 7}}},
      {"d.dat,a.png,99999999999,2147483647",
       false,
       {{"base/a.png", "base/d.dat", INT_MAX, INT_MAX}}},
      {"sub\\d.dat,x/..\\a.png,1,2", false, {{"base/a.png", "base/sub/d.dat", 1, 2}}},
      {"d.dat,a.png,0,1\nd2.dat,a.png,5,6\n", false, {{"base/a.png", "base/d2.dat", 5, 6}}},
      // A '\r' is part of its token.
      {"d.dat,a.png,0,1\r\ne.dat,b\r\n3,4",
       false,
       {{"base/a.png", "base/d.dat", 0, 1}, {"base/b\r", "base/e.dat", 3, 4}}},
      {std::string("d.dat,a.png,0,1\0e.dat,b.png,2,3", 31),
       false,
       {{"base/a.png", "base/d.dat", 0, 1}}},
      {"", true, {}},
      {",,\n\r\n", true, {}},
      {",\n,\n", true, {}},
      {"d.dat,a.png,0", true, {}},
      {"d.dat,a.png,0,1,e.dat", true, {{"base/a.png", "base/d.dat", 0, 1}}},
      {"d.dat,a.png,0,1\ne.dat,b.png,-1,5", true, {{"base/a.png", "base/d.dat", 0, 1}}},
      {"d.dat,a.png,0,-5", true, {}},
      {"d.dat,a.png,-99999999999,5", true, {}},
  };
  for (const auto& c : cases) {
    FileBundle bundle;
    const std::string message = thrown<io::DataCorruptedException>(
        [&] { FileBundle::parse("base", &bundle, c.text.data(), int(c.text.size())); });
    EXPECT_EQ(message, c.corrupted ? "FileBundle corrupted" : "") << c.text;
    // Records read before the faulty one stay in the bundle, so corrupted cases can list records
    // too.
    EXPECT_EQ(bundle.files().size(), int(c.records.size())) << c.text;
    for (const Record& r : c.records) {
      ASSERT_TRUE(bundle.containsKey(r.key)) << c.text << " / " << r.key;
      const io::FileDescriptor d = bundle.files().get(r.key);
      EXPECT_EQ(text(d.dataFile), r.dataFile) << c.text;
      EXPECT_EQ(d.offset, r.offset) << c.text;
      EXPECT_EQ(d.size, r.size) << c.text;
    }
  }
}

TEST(FileBundleTest, UnlistedNamesReadLoose) {
  iotest::TempFolder dir;
  dir.write("loose.txt", "loose bytes");
  dir.write("pack.dat", "0123456789");
  const String loose = (dir / "loose.txt").c_str();
  const String packed = (dir / "packed.txt").c_str();
  const String gone = (dir / "gone.txt").c_str();
  FileBundle bundle;
  bundle.add(packed, (dir / "pack.dat").c_str(), 3, 4);
  bundle.add(gone, (dir / "missing.dat").c_str(), 0, 4);

  // Installed or not, a bundle that does not list a name leaves it loose.
  for (FileBundle* installed : {static_cast<FileBundle*>(nullptr), &bundle}) {
    FileBundle::setGlobalBundle(installed);
    io::FileInputStream in(loose);
    EXPECT_EQ(readAll(in), "loose bytes");
    EXPECT_EQ(thrown<lang::Exception>([&] { FileBundle::getSize(loose); }),
              "File not found in bundle");
    EXPECT_EQ(thrown<lang::Exception>([&] { FileBundle::getDataFile(loose); }),
              "File not found in bundle");
    EXPECT_EQ(thrown<lang::Exception>([&] { FileBundle::getOffset(loose); }),
              "File not found in bundle");
  }
  // The loop left &bundle installed, and this read depends on it. Offset 3 and size 4 select the
  // bytes 3456 of 0123456789.
  io::FileInputStream in(packed);
  EXPECT_EQ(readAll(in), "3456");
  EXPECT_EQ(FileBundle::getOffset(packed), 3);
  // A missing data file is reported under the packed name.
  EXPECT_EQ(thrown<io::IOException>([&] { io::FileInputStream in(gone); }),
            "Failed to open " + text(gone));
  // The bundle is a local, so the global pointer is cleared before it is destroyed. load fills the
  // bundle it is given and needs no installed one.
  FileBundle::setGlobalBundle(nullptr);

  EXPECT_EQ(thrown<io::IOException>(
                [&] { FileBundle::load(dir.path().c_str(), &bundle, (dir / "none.idx").c_str()); }),
            "Failed to open " + dir / "none.idx");
}

TEST(FileBundleTest, LargeIndexLoads) {
  iotest::TempFolder dir;
  const int n = 100000;
  std::string index;
  for (int i = 0; i < n; ++i)
    index += "pack" + std::to_string(i % 7) + ".dat,files/f" + std::to_string(i) + ".png," +
             std::to_string(i * 10) + "," + std::to_string(i % 1000) + "\r\n";
  dir.write("bundleIndex.idx", index);
  FileBundle bundle;
  FileBundle::load("data", &bundle, (dir / "bundleIndex.idx").c_str());
  EXPECT_EQ(bundle.files().size(), n);
  FileBundle::setGlobalBundle(&bundle);
  // The look-ups are answered from the index alone; no data file was written. For i = 4242 the
  // record holds offset 42420, size 242 and pack0.dat, since 4242 is 606 * 7.
  for (int i : {0, 1, 4242, n - 1}) {
    const String name = ("data/files/f" + std::to_string(i) + ".png").c_str();
    EXPECT_EQ(FileBundle::getOffset(name), i * 10);
    EXPECT_EQ(FileBundle::getSize(name), i % 1000);
    EXPECT_EQ(text(FileBundle::getDataFile(name)), "data/pack" + std::to_string(i % 7) + ".dat");
  }
  FileBundle::setGlobalBundle(nullptr);
}

// An index of 2 GiB or more (a sparse file here) is refused before its text
// is read; its size does not fit the reader's count of bytes.
TEST(FileBundleTest, IndexTooLargeToReadIsCorrupted) {
  iotest::TempFolder dir;
  const std::string path = dir / "bundleIndex.idx";
  dir.write("bundleIndex.idx", "");
  // 2^31 is one more than INT_MAX. The shift is done in off_t, since the result does not fit a
  // 32-bit int.
  ASSERT_EQ(::truncate(path.c_str(), off_t(1) << 31), 0);
  FileBundle bundle;
  EXPECT_EQ(thrown<lang::Exception>([&] { FileBundle::load("data", &bundle, path.c_str()); }),
            "FileBundle corrupted");
}

} // namespace
