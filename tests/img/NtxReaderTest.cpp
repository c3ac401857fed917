// NTX textures made by tests/img/ntx_encode.py: plain and compressed bodies,
// palettes, both direct paths of readSurface, and the files that are refused.
#include "ReaderFixtures.h"

#include "support/TempFolder.h"

namespace {

using gr::SurfaceFormat;
using readers::Bytes;

// With paletteCount above 0 the pixels are one-byte indices and format is that of the palette
// entries; with 0 there is no palette and format is that of the pixels.
struct Ntx {
  int width;
  int height;
  int format;
  int paletteCount;
  bool compress;
  std::string extra; // further encoder options
};

class NtxReader : public testing::Test {
protected:
  void SetUp() override {
    if (!readers::haveTools({"python3"}))
      GTEST_SKIP() << "python3 is missing";
  }

  struct Request {
    Ntx ntx;
    Bytes pixels;
    Bytes palette;
  };

  // The files the encoder writes for these requests, all made by one run of it.
  std::vector<Bytes> encode(const std::vector<Request>& requests) {
    // One line of arguments per request. Python splits each line at whitespace, so neither the
    // folder's path nor an option value may contain a blank.
    std::string lines;
    for (size_t i = 0; i < requests.size(); ++i) {
      const Ntx& n = requests[i].ntx;
      const std::string id = std::to_string(i);
      readers::writeFile(folder_ / ("pixels" + id), requests[i].pixels);
      readers::writeFile(folder_ / ("palette" + id), requests[i].palette);
      std::string args = "ntx " + (folder_ / ("out" + id + ".ntx")) + " --width " + std::to_string(n.width) +
                         " --height " + std::to_string(n.height) + " --format " + std::to_string(n.format) +
                         " --pixels " + (folder_ / ("pixels" + id));
      if (n.paletteCount)
        args += " --palette " + (folder_ / ("palette" + id)) + " --palette-count " + std::to_string(n.paletteCount);
      if (n.compress)
        args += " --compress";
      // extra goes last, so a case can repeat an option made from the fields: 8 palette entries
      // with "--palette-count 16" pass 8 first and 16 second.
      lines += args + " " + n.extra + "\n";
    }
    readers::writeFile(folder_ / "requests", Bytes(lines.begin(), lines.end()));
    // After -c, sys.argv[1] is the folder where import finds ntx_encode and sys.argv[2] is the
    // request list. The shell sees the program in single quotes, so it must not contain one
    // itself.
    const std::string command = "python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import ntx_encode; "
                                "[ntx_encode.main(line.split()) for line in open(sys.argv[2])]' '" +
                                readers::imgTestsDir() + "' '" + (folder_ / "requests") + "'";
    // ASSERT_TRUE needs a function returning void, so a failed run is only recorded here and the
    // outputs are still read.
    EXPECT_TRUE(readers::runCommand(command)) << command;
    std::vector<Bytes> files;
    for (size_t i = 0; i < requests.size(); ++i)
      files.push_back(readers::readFile(folder_ / ("out" + std::to_string(i) + ".ntx")));
    return files;
  }

  // googletest builds a new fixture for each test, so tests share no files. A second encode in one
  // test would reuse the same file names.
  support::TempFolder folder_;
};

// A linear congruential generator with a given seed, so each run gets the same bytes. The state
// wraps at 32 bits, and its low 16 bits are dropped because they repeat soonest. below must be
// from 1 to 256. With seed 5 and below 4 the first state is 1222621274, which shifts down to 18655
// and gives the byte 3.
Bytes randomBytes(size_t n, unsigned seed, unsigned below = 256) {
  Bytes b(n);
  for (unsigned char& c : b) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<unsigned char>((seed >> 16) % below);
  }
  return b;
}

// Pixels of 4 bytes with the first and third swapped (A8R8G8B8 <-> A8B8G8R8).
Bytes swapRedBlue(Bytes b) {
  for (size_t i = 0; i + 3 < b.size(); i += 4)
    std::swap(b[i], b[i + 2]);
  return b;
}

TEST_F(NtxReader, RoundTripsThroughEveryPath) {
  struct Case {
    Ntx ntx;
    SurfaceFormat::Type into;
  } cases[] = {
      // The whole image in one read.
      {{13, 7, SurfaceFormat::A8R8G8B8, 0, false, ""}, SurfaceFormat::A8R8G8B8},
      {{13, 7, SurfaceFormat::A8R8G8B8, 0, true, ""}, SurfaceFormat::A8R8G8B8},
      {{5, 3, SurfaceFormat::R5G6B5, 0, true, "--version 260 --flags 1"}, SurfaceFormat::R5G6B5},
      // Row by row with conversion.
      {{13, 7, SurfaceFormat::A8R8G8B8, 0, true, ""}, SurfaceFormat::A8B8G8R8},
      {{3, 5, SurfaceFormat::B8G8R8, 0, false, ""}, SurfaceFormat::R8G8B8},
      // Palette indices looked up 16 rows at a time, and converted row by row.
      {{13, 37, SurfaceFormat::A8R8G8B8, 16, false, ""}, SurfaceFormat::A8R8G8B8},
      {{13, 37, SurfaceFormat::A8R8G8B8, 16, true, ""}, SurfaceFormat::A8R8G8B8},
      {{9, 4, SurfaceFormat::A8R8G8B8, 200, true, ""}, SurfaceFormat::A8B8G8R8},
      {{7, 17, SurfaceFormat::L8, 256, false, ""}, SurfaceFormat::L8},
  };
  std::vector<Request> requests;
  for (const Case& c : cases) {
    const Ntx& n = c.ntx;
    const SurfaceFormat stored(n.format);
    // Indices take one byte whatever the entry format: 13 x 37 with 16 entries of A8R8G8B8 is 481
    // bytes of pixels and 64 of palette.
    const int pixelBytes = n.paletteCount ? 1 : stored.getBitsPerPixel() / 8;
    // Indices are drawn below paletteCount, so each one names an entry that exists; without a
    // palette the full byte range is used.
    requests.push_back({n, randomBytes(size_t(n.width) * n.height * pixelBytes, n.width * 31 + n.height,
                                       n.paletteCount ? n.paletteCount : 256),
                        randomBytes(size_t(n.paletteCount) * stored.getBitsPerPixel() / 8, 99)});
  }
  const std::vector<Bytes> files = encode(requests);
  for (size_t k = 0; k < requests.size(); ++k) {
    const Case& c = cases[k];
    const Ntx& n = c.ntx;
    const SurfaceFormat stored(n.format);
    const int pixelBytes = n.paletteCount ? 1 : stored.getBitsPerPixel() / 8;
    const Bytes& pixels = requests[k].pixels;
    const Bytes& palette = requests[k].palette;
    const Bytes& file = files[k];

    Bytes expected = pixels;
    // Does the palette lookup by hand, independently of the reader: with 4-byte entries, index 3
    // appends palette bytes 12 to 15.
    if (n.paletteCount) {
      const int entry = stored.getBitsPerPixel() / 8;
      expected.clear();
      for (unsigned char i : pixels)
        expected.insert(expected.end(), palette.begin() + i * entry, palette.begin() + (i + 1) * entry);
    }
    // Runs after the lookup, so it serves the palette case as well. The 32-bit format stored in
    // these cases is A8R8G8B8, which makes the swap the whole conversion.
    if (stored.getBitsPerPixel() == 32 && c.into == SurfaceFormat::A8B8G8R8)
      expected = swapRedBlue(expected);
    if (c.into == SurfaceFormat::R8G8B8)
      for (size_t i = 0; i + 2 < expected.size(); i += 3)
        std::swap(expected[i], expected[i + 2]);

    io::ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
    img::ImageReader reader(&in, io::FILETYPE_NTX);
    // A palette moves the stored format to getPaletteFormat, and the surface itself reports P8.
    EXPECT_EQ(reader.getSurfaceFormat(), n.paletteCount ? SurfaceFormat(SurfaceFormat::P8) : stored);
    EXPECT_EQ(reader.getPaletteFormat(), n.paletteCount ? stored : SurfaceFormat());
    EXPECT_EQ(reader.getBitsPerPixel(), 0);
    // Rows in the file have no padding: 13 pixels take 52 bytes at 32 bits and 13 bytes as
    // indices.
    EXPECT_EQ(reader.getPitch(), pixelBytes * n.width);
    EXPECT_EQ(reader.getNtxFlag(), n.extra.find("--flags 1") != std::string::npos);
    EXPECT_FALSE(reader.isBottomUp());
    const readers::Decoded d = readers::decode(reader, c.into);
    // expected has no padding either, so this also relies on decode using a tight pitch, such as 9
    // bytes for 3 pixels of R8G8B8. Comparing inside EXPECT_TRUE makes a mismatch print the case
    // and not the arrays.
    EXPECT_TRUE(d.pixels == expected) << n.width << "x" << n.height << " format " << n.format << " palette "
                                      << n.paletteCount << (n.compress ? " compressed" : "");
  }
}

TEST_F(NtxReader, CompressedBodyHasTheStatedWordCount) {
  // 6 pixels of L8 need 6 bytes; a body of 5 words has room for 10 and the
  // rows read from its start; one of 2 words is short of the second row.
  const Bytes pixels = {1, 2, 3, 4, 5, 6};
  const std::vector<Bytes> files = encode({{{3, 2, SurfaceFormat::L8, 0, true, "--words 5"}, pixels, {}},
                                           {{3, 2, SurfaceFormat::L8, 0, true, "--words 2"}, {1, 2, 3, 4}, {}}});
  EXPECT_EQ(readers::decodeBytes(files[0], io::FILETYPE_NTX, SurfaceFormat::L8).pixels, pixels);
  // The 2 words decode to 4 bytes. The first row takes 3, and the read of 3 for the second row
  // finds only 1.
  EXPECT_EQ(readers::failureOf(files[1], io::FILETYPE_NTX), "Failed to read 3 bytes from ByteArrayInputStream");
}

TEST_F(NtxReader, RefusesMalformedFiles) {
  const std::string name = "ByteArrayInputStream";
  struct Case {
    Ntx ntx;
    // The bytes given to the encoder, which need not fill the image: 3 bytes for 2 x 2 of L8 leave
    // the second row one short.
    size_t pixelBytes;
    std::string message; // "*": any message
  } cases[] = {
      {{2, 2, SurfaceFormat::L8, 0, false, "--version 258"}, 4,
       "NTX file " + name + " has incorrect version (258, expected to be from 259 to 260"},
      {{2, 2, SurfaceFormat::L8, 0, false, "--version 261"}, 4,
       "NTX file " + name + " has incorrect version (261, expected to be from 259 to 260"},
      {{2, 2, SurfaceFormat::A8R8G8B8, 300, false, ""}, 4,
       "NTX file " + name + " has an invalid palette (300 entries of A8R8G8B8)"},
      {{2, 2, SurfaceFormat::A16B16G16R16F, 4, false, ""}, 4,
       "NTX file " + name + " has an invalid palette (4 entries of A16B16G16R16F)"},
      {{2, 2, SurfaceFormat::P8, 4, false, ""}, 4, "NTX file " + name + " has an invalid palette (4 entries of P8)"},
      {{2, 2, SurfaceFormat::DXT1, 4, false, ""}, 4, "NTX file " + name + " has an invalid palette (4 entries of DXT1)"},
      {{2, 2, SurfaceFormat::P4, 0, false, ""}, 2, "NTX file " + name + " has an unsupported surface format (10)"},
      {{2, 2, SurfaceFormat::P8, 0, false, ""}, 4, "NTX file " + name + " has an unsupported surface format (11)"},
      {{8, 8, SurfaceFormat::RGB_PVRTC_GL_2BPP, 0, false, ""}, 32,
       "NTX file " + name + " has an unsupported surface format (29)"},
      {{4, 4, SurfaceFormat::DXT5, 0, false, ""}, 16, "NTX file " + name + " has an unsupported surface format (28)"},
      {{2, 2, 0, 0, false, ""}, 4, "NTX file " + name + " has an unsupported surface format (0)"},
      {{2, 2, 99, 0, false, ""}, 4, "NTX file " + name + " has an unsupported surface format (99)"},
      {{0, 2, SurfaceFormat::L8, 0, false, ""}, 0, "Image " + name + " has an invalid size (0x2)"},
      {{16385, 1, SurfaceFormat::L8, 0, false, ""}, 0, "Image " + name + " has an invalid size (16385x1)"},
      {{2, 2, SurfaceFormat::L8, 0, false, ""}, 3, "Failed to read 2 bytes from " + name},
      // The header counts 16 entries, 8 are stored.
      {{2, 2, SurfaceFormat::A8R8G8B8, 8, false, "--palette-count 16"}, 4, "Failed to read 64 bytes from " + name},
      // Compressed: a word count the block cannot hold, or fewer words than it decodes to.
      {{2, 2, SurfaceFormat::L8, 0, true, "--words 4000000000"}, 4,
       "NTX file " + name + " has an invalid word count (4000000000)"},
      {{2, 2, SurfaceFormat::L8, 0, true, "--words 1000"}, 4,
       "NTX file " + name + " has an invalid word count (1000)"},
      {{4, 4, SurfaceFormat::L8, 0, true, "--words 3"}, 16, "*"},
  };
  std::vector<Request> requests;
  for (const Case& c : cases) {
    // The division gives 0 for formats under 8 bits per pixel; the fallback of 1 below still
    // yields a byte per palette entry.
    const int entry = SurfaceFormat(c.ntx.format).getBitsPerPixel() / 8;
    requests.push_back({c.ntx, randomBytes(c.pixelBytes, 5, 4),
                        randomBytes(size_t(c.ntx.paletteCount) * (entry > 0 ? entry : 1), 6)});
  }
  const std::vector<Bytes> files = encode(requests);
  for (size_t k = 0; k < requests.size(); ++k) {
    const Case& c = cases[k];
    const std::string message = readers::failureOf(files[k], io::FILETYPE_NTX);
    // An empty message means that nothing was thrown, so a "*" case still requires a failure.
    if (c.message == "*")
      EXPECT_NE(message, "");
    else
      EXPECT_EQ(message, c.message);
  }

  // A header cut short, and a compressed body that is not a Huffman block.
  EXPECT_EQ(readers::failureOf(Bytes{3, 1, 2, 0}, io::FILETYPE_NTX), "Failed to read 14 bytes from " + name);
  // The header's 14 bytes describe a 2 x 2 image of L8 and are accepted, so the refusal has to
  // come from the bytes after them. rfind from position 0 checks the start of the message only,
  // leaving the rest of the decoder's text open.
  readers::Writer garbage;
  garbage.u16(259).u16(2).u16(2).u16(SurfaceFormat::L8).u16(0).u8(2).fill(3, 0).u32(2).u8(3).u8(40).u16(9).fill(4, 0xFF);
  // The decoder's refusal names the file.
  EXPECT_EQ(readers::failureOf(garbage.bytes, io::FILETYPE_NTX).rfind("NTX file " + name + ": Huffman", 0),
            0u)
      << readers::failureOf(garbage.bytes, io::FILETYPE_NTX);
}

} // namespace
