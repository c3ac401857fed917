// Targa headers and run-length rows.
#include "ReaderFixtures.h"

namespace {

using gr::SurfaceFormat;
using readers::Bytes;
using readers::Writer;

struct Tga {
  int idLength = 0;
  int mapType = 0;
  int imageType = 2;
  int mapFirst = 0;
  int mapLength = 0;
  int mapBits = 24;
  int width = 2;
  int height = 2;
  int depth = 24;
  int descriptor = 0;
  Bytes map; // the colour map's bytes; empty: mapLength entries of 0x11
};

Writer tgaHeader(const Tga& t) {
  Writer w;
  w.u8(t.idLength).u8(t.mapType).u8(t.imageType).u16(t.mapFirst).u16(t.mapLength).u8(t.mapBits);
  w.u16(0).u16(0).u16(t.width).u16(t.height).u8(t.depth).u8(t.descriptor);
  w.fill(t.idLength, 'i');
  if (t.map.empty())
    w.fill(size_t(t.mapLength) * t.mapBits / 8, 0x11);
  w.append(t.map);
  return w;
}

TEST(TgaReader, RefusesMalformedHeaders) {
  const std::string name = "ByteArrayInputStream";
  auto with = [](auto change) {
    Tga t;
    change(t);
    return t;
  };
  struct Case {
    Tga tga;
    size_t pixelBytes;
    std::string message;
  } cases[] = {
      {with([](Tga& t) { t.mapType = 2; }), 12, "Invalid bits per pixel in " + name},
      {with([](Tga& t) { t.depth = 15; }), 12, "Invalid bits per pixel in " + name},
      {with([](Tga& t) { t.descriptor = 0x40; }), 12, "Invalid bits per pixel in " + name},
      {with([](Tga& t) { t.depth = 40; }), 20, "Invalid bits per pixel in " + name},
      {with([](Tga& t) { t.depth = 0; t.imageType = 10; }), 0, "RLE Targa (" + name + ") not supported with 4-bit images"},
      {with([](Tga& t) { t.mapType = 1; t.mapLength = 300; t.depth = 8; }), 4, "Invalid color map length in " + name},
      {with([](Tga& t) { t.mapType = 1; t.mapLength = 4; t.mapFirst = 1; t.depth = 8; }), 4,
       "Invalid color map length in " + name},
      {with([](Tga& t) { t.mapType = 1; t.mapLength = 4; t.mapBits = 16; t.depth = 8; }), 4,
       "Invalid color map entry size in " + name},
      {with([](Tga& t) { t.mapType = 1; t.depth = 8; }), 4, "Invalid color map type in " + name},
      {with([](Tga& t) { t.width = 0; }), 0, "Image " + name + " has an invalid size (0x2)"},
      {with([](Tga& t) { t.height = 20000; }), 0, "Image " + name + " has an invalid size (2x20000)"},
      {Tga(), 11, "Failed to read 6 bytes from " + name},
      // A run-length row without its first packet header.
      {with([](Tga& t) { t.imageType = 10; }), 0, "Failed to read 1 bytes from " + name},
  };
  for (const Case& c : cases) {
    Writer w = tgaHeader(c.tga);
    w.fill(c.pixelBytes, 0x22);
    EXPECT_EQ(readers::failureOf(w.bytes, io::FILETYPE_TGA), c.message) << c.message;
  }
}

TEST(TgaReader, RunLengthPacketsEndAtTheRow) {
  // Width 4: a run of 6 gives the first row; the second starts with a new
  // packet (3 raw pixels), then a run of 4 of which 3 are dropped.
  Tga t;
  t.imageType = 10;
  t.width = 4;
  t.height = 2;
  t.depth = 24;
  t.descriptor = 0x20; // top row first
  Writer w = tgaHeader(t);
  w.u8(0x80 | 5).u8(1).u8(2).u8(3);
  w.u8(2).u8(10).u8(11).u8(12).u8(20).u8(21).u8(22).u8(30).u8(31).u8(32);
  w.u8(0x80 | 3).u8(40).u8(41).u8(42);
  const readers::Decoded d = readers::decodeBytes(w.bytes, io::FILETYPE_TGA, SurfaceFormat::B8G8R8);
  const Bytes expected = {3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 12, 11, 10, 22, 21, 20, 32, 31, 30, 42, 41, 40};
  EXPECT_EQ(d.pixels, expected);

  // The same packets with the default origin land bottom row first.
  w.bytes[17] = 0;
  const readers::Decoded flipped = readers::decodeBytes(w.bytes, io::FILETYPE_TGA, SurfaceFormat::B8G8R8);
  EXPECT_EQ(Bytes(flipped.pixels.begin(), flipped.pixels.begin() + 12), Bytes(expected.begin() + 12, expected.end()));
}

TEST(TgaReader, ColourMapEntriesAndGreyRamp) {
  Tga t;
  t.mapType = 1;
  t.imageType = 1;
  t.mapLength = 2;
  t.mapBits = 32;
  t.depth = 8;
  t.width = 2;
  t.height = 1;
  t.map = {10, 20, 30, 40, 50, 60, 70, 80}; // blue, green, red, alpha
  Writer w = tgaHeader(t);
  w.u8(1).u8(0);
  const readers::Decoded d = readers::decodeBytes(w.bytes, io::FILETYPE_TGA, SurfaceFormat::A8B8G8R8);
  EXPECT_EQ(d.format, SurfaceFormat(SurfaceFormat::P8));
  // X8B8G8R8 entries: the stored alpha is kept in the unused byte, the pixels are opaque.
  EXPECT_EQ(d.pixels, (Bytes{70, 60, 50, 255, 30, 20, 10, 255}));

  Tga g;
  g.imageType = 3;
  g.mapBits = 0;
  g.width = 3;
  g.height = 1;
  g.depth = 8;
  Writer grey = tgaHeader(g);
  grey.u8(0).u8(128).u8(255);
  EXPECT_EQ(readers::decodeBytes(grey.bytes, io::FILETYPE_TGA, SurfaceFormat::L8).pixels, (Bytes{0, 128, 255}));
}

} // namespace
