// PNG failures: every libpng and stream error ends as an exception.
#include "ReaderFixtures.h"

#include "support/TempFolder.h"

namespace {

using gr::SurfaceFormat;
using readers::Bytes;

const std::string kName = "ByteArrayInputStream";

// A PNG written by Python's zlib: 3 x 1 pixels of 8-bit indices into a
// palette of 4 entries, with a tRNS chunk of 2 entries.
Bytes palettePng(const support::TempFolder& folder, int width = 3) {
  const std::string path = folder / "palette.png";
  const std::string program =
      "import struct, sys, zlib\n"
      "def chunk(t, d): return struct.pack(\">I\", len(d)) + t + d + struct.pack(\">I\", zlib.crc32(t + d))\n"
      "w = int(sys.argv[2])\n"
      "png = b\"\\x89PNG\\r\\n\\x1a\\n\" + chunk(b\"IHDR\", struct.pack(\">IIBBBBB\", w, 1, 8, 3, 0, 0, 0))\n"
      "png += chunk(b\"PLTE\", bytes([10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120]))\n"
      "png += chunk(b\"tRNS\", bytes([0, 128]))\n"
      "png += chunk(b\"IDAT\", zlib.compress(bytes([0] + [i % 4 for i in range(w)])))\n"
      "png += chunk(b\"IEND\", b\"\")\n"
      "open(sys.argv[1], \"wb\").write(png)\n";
  readers::writeFile(folder / "make.py", Bytes(program.begin(), program.end()));
  EXPECT_TRUE(readers::runCommand("python3 '" + (folder / "make.py") + "' '" + path + "' " + std::to_string(width)));
  return readers::readFile(path);
}

TEST(PngReader, TransparencyChunkGivesTheFirstAlphas) {
  if (!readers::haveTools({"python3"}))
    GTEST_SKIP() << "python3 is missing";
  support::TempFolder folder;
  const Bytes file = palettePng(folder);
  io::ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
  img::ImageReader reader(&in, io::FILETYPE_PNG);
  EXPECT_EQ(reader.getSurfaceFormat(), SurfaceFormat(SurfaceFormat::P8));
  EXPECT_EQ(reader.getPaletteFormat(), SurfaceFormat(SurfaceFormat::A8R8G8B8));
  // Blue, green, red, alpha; entries past the PLTE chunk are all 0xFF.
  const Bytes expected = {30, 20, 10, 0, 60, 50, 40, 128, 90, 80, 70, 255, 120, 110, 100, 255, 255, 255, 255, 255};
  EXPECT_EQ(Bytes(reader.getPalette(), reader.getPalette() + expected.size()), expected);
  EXPECT_EQ(reader.getPalette()[1023], 255);
  const readers::Decoded d = readers::decode(reader, SurfaceFormat::A8B8G8R8);
  EXPECT_EQ(d.pixels, (Bytes{10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255}));
}

TEST(PngReader, FailuresBecomeExceptions) {
  if (!readers::haveTools({"python3"}))
    GTEST_SKIP() << "python3 is missing";
  support::TempFolder folder;
  const Bytes good = palettePng(folder);
  const Bytes wide = palettePng(folder, 16385);
  auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + n); };
  // A text chunk before the image data claiming 2 GB of a short file: it is
  // skipped without taking memory by the claim (libpng would take and clear it).
  auto hugeText = [&] {
    Bytes b(good.begin(), good.begin() + 71);
    const unsigned char chunk[] = {0x7c, 0xc3, 0x00, 0x25, 't', 'E', 'X', 't', 'd', 'a', 't', 'e'};
    b.insert(b.end(), chunk, chunk + sizeof chunk);
    return b;
  };
  auto flipped = [&](size_t at) {
    Bytes b = good;
    b[at] ^= 0x40;
    return b;
  };
  struct Case {
    Bytes file;
    std::string message;
  } cases[] = {
      {{}, "png_check_sig failed while loading \"" + kName + "\". File is not png?"},
      {Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "png_check_sig failed while loading \"" + kName +
                                                           "\". File is not png?"},
      // The read callback's short read is the stream's own message.
      {cut(8), "Failed to read 8 bytes from " + kName},
      {cut(20), "Failed to read 13 bytes from " + kName},
      // The end chunk is never read; a cut before it is.
      {cut(good.size() - 12), ""},
      {cut(good.size() - 14), "Failed to read 4 bytes from " + kName},
      {flipped(20), "PNG " + kName + " reading failed: IHDR: CRC error"},
      {flipped(good.size() - 20), "*"},
      // libpng warns that the width exceeds the limit, then refuses the header.
      {wide, "PNG " + kName + " reading failed: Invalid IHDR data"},
      {hugeText(), "Failed to read 1024 bytes from " + kName},
  };
  for (const Case& c : cases) {
    const std::string message = readers::failureOf(c.file, io::FILETYPE_PNG);
    if (c.message == "*")
      EXPECT_NE(message, "");
    else
      EXPECT_EQ(message, c.message);
  }
}

} // namespace
