// BMP headers: what is accepted, what is refused and with which message.
#include "ReaderFixtures.h"

#include "support/TempFolder.h"

namespace {

using gr::SurfaceFormat;
using readers::Bytes;
using readers::Writer;

// The defaults describe a valid 3 x 2, 24-bit image with a 40-byte header, so a test sets just the
// fields it is about. The fields need not agree with each other: bmpFile writes them as given,
// which is how the damaged files are made.
struct Bmp {
  int headerSize = 40;
  int width = 3;
  int height = 2;
  int bits = 24;
  int planes = 1;
  int compression = 0;
  int used = 0;
  int entries = -1;     // palette entries stored; -1: as the header implies
  int offsetDelta = 0;  // added to the true pixel offset
  int pixelBytes = -1;  // -1: the whole padded image
  unsigned char fill = 0x5A;
};

// Writes the file in order: 14-byte file header, info header, palette, optional gap, pixels. A
// negative offsetDelta changes only the offset stored in the header, while the bytes stay where
// they are.
Bytes bmpFile(const Bmp& b) {
  const bool core = b.headerSize == 12;
  int entries = b.entries;
  // With no colour count the palette is full: 16 entries for 4 bits, 256 for 8. Deeper images get
  // none unless entries asks for them.
  if (entries < 0)
    entries = b.bits <= 8 ? (b.used > 0 ? b.used : 1 << b.bits) : 0;
  const int entryBytes = core ? 3 : 4;
  // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, 12 bytes. A negative height would make the product below negative, so such a case must
  // give pixelBytes itself.
  const int pitch = (b.bits * b.width + 31) / 32 * 4;
  const int pixels = b.pixelBytes < 0 ? pitch * b.height : b.pixelBytes;
  const int offset = 14 + b.headerSize + entries * entryBytes + b.offsetDelta;
  Writer w;
  w.u16(0x4D42).u32(offset + pixels).u32(0).u32(offset).u32(b.headerSize);
  // The 12-byte header has 16-bit sizes and no compression or colour count, and its palette
  // entries have three bytes instead of four.
  if (core) {
    w.u16(b.width).u16(b.height).u16(b.planes).u16(b.bits);
  } else {
    // These fields make 40 bytes whatever headerSize says; a larger header is filled up with
    // zeros, a smaller one is merely claimed.
    w.u32(b.width).u32(b.height).u16(b.planes).u16(b.bits).u32(b.compression).u32(pixels);
    w.u32(2835).u32(2835).u32(b.used).u32(0);
    w.fill(b.headerSize > 40 ? b.headerSize - 40 : 0, 0);
  }
  // Blue, green and red follow different formulas, so swapped channels or a shifted entry show up
  // in the palette test.
  for (int i = 0; i < entries; ++i) {
    w.u8(i).u8(255 - i).u8(i * 7);
    if (!core)
      w.u8(0);
  }
  if (b.offsetDelta > 0)
    w.fill(b.offsetDelta, 0xEE);
  // The step of 37 is odd, so 256 bytes pass before a value repeats. Row padding gets the pattern
  // too and is not zero.
  for (int i = 0; i < pixels; ++i)
    w.u8(b.fill + i * 37);
  return w.bytes;
}

std::string readerError(const Bmp& b) { return readers::failureOf(bmpFile(b), io::FILETYPE_BMP); }

TEST(BmpReader, RefusesMalformedHeaders) {
  const std::string name = "ByteArrayInputStream";
  // Applies a change to a fresh default Bmp, so no case inherits anything from another.
  auto with = [](auto change) {
    Bmp b;
    change(b);
    return b;
  };
  // The messages also fix the order of the checks. With 10 of 256 palette entries stored, the
  // pixel offset is 94, yet the failed palette read is what gets reported, so the palette is read
  // before the offset is checked. With 23 pixel bytes the first 12-byte row fits and the second is
  // one byte short.
  struct Case {
    Bmp bmp;
    std::string message;
  } cases[] = {
      {with([](Bmp& b) { b.bits = 1; }), "BMP " + name + " header corrupted, invalid bits per pixel (1)"},
      {with([](Bmp& b) { b.bits = 4; b.headerSize = 12; }), "BMP " + name + " header corrupted, invalid bits per pixel (4)"},
      {with([](Bmp& b) { b.planes = 2; }), "BMP " + name + " header corrupted, invalid planes (2)"},
      {with([](Bmp& b) { b.compression = 1; b.bits = 8; }), "BMP " + name + " header corrupted, invalid compression (1)"},
      {with([](Bmp& b) { b.compression = 3; b.bits = 16; }), "BMP " + name + " header corrupted, invalid compression (3)"},
      {with([](Bmp& b) { b.headerSize = 11; }), "BMP " + name + " header corrupted, header wrong size"},
      {with([](Bmp& b) { b.headerSize = 52; }), "BMP " + name + " header corrupted, header wrong size"},
      {with([](Bmp& b) { b.headerSize = 108; }), "BMP " + name + " header corrupted, header wrong size"},
      {with([](Bmp& b) { b.bits = 8; b.used = 300; b.entries = 0; }),
       "BMP " + name + " header corrupted, invalid no of used colors (300)"},
      {with([](Bmp& b) { b.bits = 8; b.offsetDelta = -1; }),
       "BMP " + name + " header corrupted, invalid pixel data offset (1077)"},
      {with([](Bmp& b) { b.offsetDelta = -54; }), "BMP " + name + " header corrupted, invalid pixel data offset (0)"},
      {with([](Bmp& b) { b.width = 16385; b.pixelBytes = 0; }), "Image " + name + " has an invalid size (16385x2)"},
      {with([](Bmp& b) { b.height = 0; }), "Image " + name + " has an invalid size (3x0)"},
      // A top-down height (-2) is 65534 in its low 16 bits.
      {with([](Bmp& b) { b.height = -2; b.pixelBytes = 24; }), "Image " + name + " has an invalid size (3x65534)"},
      {with([](Bmp& b) { b.pixelBytes = 23; }), "Failed to read 12 bytes from " + name},
      {with([](Bmp& b) { b.bits = 8; b.entries = 10; b.pixelBytes = 0; }), "Failed to read 1024 bytes from " + name},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readerError(c.bmp), c.message);

  Bytes badId = bmpFile(Bmp());
  // The signature has no field in Bmp, so the finished file is patched: 0x4D42 is stored low byte
  // first as "BM", and this makes it "XM".
  badId[0] = 'X';
  EXPECT_EQ(readers::failureOf(badId, io::FILETYPE_BMP), "BMP " + name + " header corrupted, id invalid");
}

TEST(BmpReader, HeaderFieldsAndPitch) {
  // The pitches are the padded row sizes in bytes: 9 pixels of 4 bits are 36 bits and take two
  // words, 8 bytes; 3 pixels of 16 bits are 48 bits and take 8 bytes as well.
  struct Case {
    Bmp bmp;
    SurfaceFormat::Type format;
    int pitch;
  } cases[] = {
      {[] { Bmp b; b.width = 3; return b; }(), SurfaceFormat::R8G8B8, 12},
      {[] { Bmp b; b.width = 9; b.bits = 4; return b; }(), SurfaceFormat::P4, 8},
      {[] { Bmp b; b.width = 5; b.bits = 8; return b; }(), SurfaceFormat::P8, 8},
      {[] { Bmp b; b.width = 3; b.bits = 16; return b; }(), SurfaceFormat::R5G5B5, 8},
      {[] { Bmp b; b.width = 3; b.bits = 32; b.headerSize = 64; return b; }(), SurfaceFormat::X8R8G8B8, 12},
      {[] { Bmp b; b.width = 3; b.bits = 8; b.headerSize = 12; return b; }(), SurfaceFormat::P8, 4},
      // Colours used counts only for palette images; a 24-bit image skips its optional colour table.
      {[] { Bmp b; b.used = 1000; b.entries = 0; b.offsetDelta = 40; return b; }(), SurfaceFormat::R8G8B8, 12},
  };
  for (const Case& c : cases) {
    const Bytes file = bmpFile(c.bmp);
    io::ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
    img::ImageReader reader(&in, io::FILETYPE_BMP);
    EXPECT_EQ(reader.getSurfaceFormat(), SurfaceFormat(c.format));
    EXPECT_EQ(reader.getPitch(), c.pitch);
    EXPECT_EQ(reader.getBitsPerPixel(), c.bmp.bits);
    EXPECT_TRUE(reader.isBottomUp());
    EXPECT_EQ(reader.getPaletteFormat(), c.bmp.bits <= 8 ? SurfaceFormat(SurfaceFormat::X8B8G8R8) : SurfaceFormat());
    // Positioned at the pixels: the rows read without a short read.
    Bytes rows(reader.getPitch() * reader.getHeight());
    // Asks for the file's own format, size and pitch, so no conversion is involved and no palette
    // is needed.
    EXPECT_NO_THROW(reader.readSurface(reader.getWidth(), rows.data(), reader.getPitch(), reader.getHeight(),
                                       reader.getSurfaceFormat(), nullptr));
  }
}

TEST(BmpReader, PaletteOfColoursUsedZeroHas256Entries) {
  Bmp b;
  // The colour count stays 0 in the header, so bmpFile stores all 256 entries and the reader has
  // to infer that number from the bit depth.
  b.bits = 8;
  const Bytes file = bmpFile(b);
  io::ByteArrayInputStream in(file.data(), static_cast<int>(file.size()));
  img::ImageReader reader(&in, io::FILETYPE_BMP);
  // Stored blue, green, red, reserved; kept as red, green, blue, reserved.
  const unsigned char* p = reader.getPalette();
  // The first and last entries bound the table. Entry 255 was stored as 255, 0, 249, since 255 * 7
  // = 1785 is 249 in its low byte, and must come back as 249, 0, 255.
  for (int i : {0, 1, 128, 255}) {
    EXPECT_EQ(p[4 * i], (i * 7) & 0xFF);
    EXPECT_EQ(p[4 * i + 1], 255 - i);
    EXPECT_EQ(p[4 * i + 2], i);
  }
}

// 16- and 32-bit images, which the image tools do not write uncompressed, made
// here and decoded by ImageMagick for reference.
TEST(BmpReader, SixteenAndThirtyTwoBitsMatchImageMagick) {
  if (!readers::haveTools({"convert"}))
    GTEST_SKIP() << "ImageMagick is missing";
  support::TempFolder folder;
  for (int bits : {16, 32}) {
    Bmp b;
    b.width = 5;
    b.height = 3;
    b.bits = bits;
    Bytes file = bmpFile(b);
    // Clear the unused top bit of every 16-bit pixel; an opaque fourth byte for 32 bits.
    const size_t start = file.size() - (b.bits * b.width + 31) / 32 * 4 * b.height;
    // Rows are a multiple of four bytes long, so counting from the start of the pixels keeps the
    // byte position within a pixel right across row ends. The odd byte of a 16-bit pixel is its
    // high byte.
    for (size_t i = start; i < file.size(); ++i) {
      if (bits == 16 && (i - start) % 2 == 1)
        file[i] &= 0x7F;
      if (bits == 32 && (i - start) % 4 == 3)
        file[i] = 0xFF;
    }
    const std::string path = folder / ("image" + std::to_string(bits) + ".bmp");
    readers::writeFile(path, file);
    Bytes reference = readers::magickRgba(path);
    ASSERT_EQ(reference.size(), 5u * 3 * 4);
    const readers::Decoded own = readers::decodeFile(path, SurfaceFormat::UNKNOWN);
    // The reference is packed into the format our reader delivered, and the row padding is dropped
    // from our side, so both hold just the 15 pixels. For 16 bits this compares the stored 5-bit
    // channels rather than their widened values.
    EXPECT_TRUE(readers::unpad(own.pixels, own.format, 5, 3) == readers::pack(own.format, reference)) << bits;
  }
}

} // namespace
