// JPEG failures and the decompressor's life.
#include "ReaderFixtures.h"

#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

using gr::SurfaceFormat;
using readers::Bytes;

const std::string kName = "ByteArrayInputStream";

class JpegReader : public testing::Test {
protected:
  void SetUp() override {
    if (!readers::haveTools({"cjpeg", "djpeg"}))
      GTEST_SKIP() << "libjpeg's tools are missing";
    std::string ppm = "P6\n17 9\n255\n";
    // The samples run 0, 13, 26 and so on up to 247, then 9, so neighbouring bytes differ and stay
    // within 0 to 250.
    for (int i = 0; i < 17 * 9 * 3; ++i)
      ppm += static_cast<char>(i * 13 % 251);
    readers::writeFile(folder_ / "source.ppm", Bytes(ppm.begin(), ppm.end()));
  }
  // Each call overwrites out.jpg, but the bytes are returned, so earlier results stay valid. It
  // uses EXPECT_TRUE because the ASSERT macros return without a value and do not compile here.
  Bytes jpeg(const std::string& options) {
    const std::string out = folder_ / "out.jpg";
    EXPECT_TRUE(readers::runCommand("cjpeg " + options + " '" + (folder_ / "source.ppm") + "' > '" + out + "'"));
    return readers::readFile(out);
  }
  support::TempFolder folder_;
};

TEST_F(JpegReader, GreyscaleIsRefusedAfterLoggingWhy) {
  // Has to exist before the decode, so that the line logged during it is counted.
  support::LogCapture log;
  EXPECT_EQ(readers::failureOf(jpeg("-grayscale"), io::FILETYPE_JPG), "JPEG " + kName + " reading failed");
  EXPECT_EQ(log.countContaining("Grayscale JPG (" + kName + ") is not supported"), 1);
}

TEST_F(JpegReader, BrokenInputFailsOrEndsEarly) {
  const Bytes good = jpeg("-quality 90");
  struct Case {
    Bytes file;
    bool fails;
    std::string note; // after the failure, for a file that is not a JPEG
  } cases[] = {
      {{}, true, ": not a JPEG file, it is empty"},
      {Bytes{0xFF, 0xD8, 0xFF}, true, ""},
      {Bytes(64, 0x42), true, ": not a JPEG file, it begins with \"BBBBBBBB\""},
      {Bytes(good.begin(), good.begin() + 100), true, ""}, // before the frame header ends
      // Cut inside the scan: the source ends it with an end-of-image code.
      {Bytes(good.begin(), good.begin() + good.size() * 3 / 4), false, ""},
      {Bytes(good.begin(), good.end() - 2), false, ""},
  };
  for (const Case& c : cases) {
    const std::string message = readers::failureOf(c.file, io::FILETYPE_JPG);
    // An empty message means the file was read without failure, which is expected of the two files
    // cut late. A failure's message must match in full, so files that begin like a JPEG must fail
    // without the note.
    EXPECT_EQ(message, c.fails ? "JPEG " + kName + " reading failed" + c.note : "") << c.file.size() << " bytes";
  }
}

TEST_F(JpegReader, ShortOrWideDestinationsTakeTheirRows) {
  // 40 x 37 of colour noise: 4:2:0 row groups of 16, the last one partial.
  std::string ppm = "P6\n40 37\n255\n";
  unsigned seed = 7;
  for (int i = 0; i < 40 * 37 * 3; ++i) {
    seed = seed * 1103515245u + 12345u;
    ppm += static_cast<char>(seed >> 16);
  }
  readers::writeFile(folder_ / "noise.ppm", Bytes(ppm.begin(), ppm.end()));
  const std::string path = folder_ / "noise.jpg";
  ASSERT_TRUE(readers::runCommand("cjpeg -quality 95 '" + (folder_ / "noise.ppm") + "' > '" + path + "'"));
  const Bytes file = readers::readFile(path);
  const Bytes reference = readers::pack(SurfaceFormat::B8G8R8, readers::djpegRgba(path));
  ASSERT_EQ(reference.size(), size_t(40 * 37 * 3));

  struct Case {
    int rows, pitch;
  } cases[] = {{37, 120}, {37, 133}, {20, 120}, {16, 128}, {1, 120}};
  // 120 is the tight row of 40 x 3 bytes, and 133 leaves 13 spare ones. The 37 rows come in groups
  // of 16, 16 and 5, so 20 rows stop within the second group and 16 at the end of the first. Each
  // case needs a new reader because a JPEG is delivered only once.
  for (const Case& c : cases) {
    io::ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
    img::ImageReader reader(&in, io::FILETYPE_JPG);
    Bytes out(size_t(c.rows) * c.pitch, 0xEE);
    reader.readJPGSurface(40, out.data(), c.pitch, c.rows, SurfaceFormat::B8G8R8, nullptr);
    // Gathers the result in one flag, so a wrong decode gives one failure per case and not one per
    // byte.
    bool same = true;
    for (int y = 0; y < c.rows; ++y)
      for (int x = 0; x < 40 * 3; ++x)
        same = same && out[size_t(y) * c.pitch + x] == reference[size_t(y) * 40 * 3 + x];
    EXPECT_TRUE(same) << c.rows << " rows, " << c.pitch << " bytes a row";
    // Nothing past each row's pixels is written.
    for (int y = 0; y < c.rows; ++y)
      for (int x = 40 * 3; x < c.pitch; ++x)
        ASSERT_EQ(out[size_t(y) * c.pitch + x], 0xEE) << c.rows << " rows, row " << y;
  }
}

TEST_F(JpegReader, DecompressorEndsWithTheFirstDelivery) {
  const Bytes file = jpeg("-quality 90");
  io::ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
  img::ImageReader reader(&in, io::FILETYPE_JPG);
  EXPECT_EQ(reader.getWidth(), 17);
  EXPECT_EQ(reader.getHeight(), 9);
  // 17 pixels of 3 bytes make 51; the size and pitch are known before any row is delivered.
  EXPECT_EQ(reader.getPitch(), 51);
  EXPECT_EQ(reader.getBitsPerPixel(), 24);
  Bytes out(17 * 9 * 3);
  reader.readJPGSurface(17, out.data(), 51, 9, SurfaceFormat::B8G8R8, nullptr);
  EXPECT_THROW(reader.readJPGSurface(17, out.data(), 51, 9, SurfaceFormat::B8G8R8, nullptr), io::IOException);

  // A reader let go before delivering frees its decompressor too (the leak
  // checker of the sanitizer build watches this).
  io::ByteArrayInputStream again(file.data(), static_cast<int>(file.size()));
  // Declared after its stream, so it is released first, while the stream it was given still
  // exists.
  lang::Ptr<img::ImageReader> unread = new img::ImageReader(&again, io::FILETYPE_JPG);
}

} // namespace
