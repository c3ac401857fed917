/*
 * Calls SurfaceFormat::copyRect on small images and compares whole destination buffers, prefilled
 * with a marker byte, so that a write outside the rectangle fails a test just as a wrong pixel
 * does. Uncompressed and palette rows come first, then requests that must leave the destination
 * alone, then block formats whose blocks stick out of the rectangle. Expected pixels are worked
 * out by hand, except in the last test, which decodes each ETC1 block directly with
 * decodeETC1Block and looks up the texel itself.
 */
#include "gr/SurfaceFormat.h"

#include "gr/ETC1Block.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using gr::SurfaceFormat;

namespace {

typedef std::vector<unsigned char> Bytes;

// Differs from every byte the hand-made expected pixels contain, so a surviving marker cannot pass
// for a written pixel.
const unsigned char kUntouched = 0xCD;

} // namespace

TEST(CopyRect, ConvertsUncompressedRowsWithTheirPitches) {
  // 3 x 2 R8G8B8 (bytes B, G, R) in rows of 12 bytes, into A8R8G8B8 rows of 16.
  const Bytes src = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE,
                     10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE};
  Bytes dst(32, kUntouched);
  // The destination pitch follows the formats and the source pitch follows the source data. The
  // two differ here, 16 and 12, so mixing them up would shift the second row.
  SurfaceFormat::copyRect(dst.data(), SurfaceFormat::R8G8B8, SurfaceFormat::A8R8G8B8, 16,
                          src.data(), 12, SurfaceFormat(), nullptr, 3, 2);
  // Both formats store blue first, so the three bytes keep their order and an opaque alpha is
  // added. The last four bytes of each row are padding and stay untouched.
  const Bytes expected = {1,  2,  3,  0xFF, 4,  5,  6,  0xFF, 7,  8,  9,  0xFF, kUntouched,
                          kUntouched, kUntouched, kUntouched,
                          10, 11, 12, 0xFF, 13, 14, 15, 0xFF, 16, 17, 18, 0xFF, kUntouched,
                          kUntouched, kUntouched, kUntouched};
  EXPECT_EQ(dst, expected);

  // P8 indices through an X8B8G8R8 palette (bytes R, G, B, X) into B8G8R8.
  const Bytes palette = {10, 20, 30, 0, 40, 50, 60, 0};
  // Two indices and a padding byte per row. Index 1 selects palette bytes 4 to 6, which are 40,
  // 50, 60.
  const Bytes indices = {1, 0, 0xEE, 0, 1, 0xEE};
  Bytes rgb(12, kUntouched);
  SurfaceFormat::copyRect(rgb.data(), SurfaceFormat::P8, SurfaceFormat::B8G8R8, 6, indices.data(),
                          3, SurfaceFormat::X8B8G8R8, palette.data(), 2, 2);
  EXPECT_EQ(rgb, (Bytes{40, 50, 60, 10, 20, 30, 10, 20, 30, 40, 50, 60}));
}

TEST(CopyRect, WritesNothingItCannotDecode) {
  const struct {
    const char* name;
    SurfaceFormat::Type src, dst;
    int width, height;
  } cases[] = {
      {"RGB_PVRTC_GL_2BPP", SurfaceFormat::RGB_PVRTC_GL_2BPP, SurfaceFormat::A8R8G8B8, 8, 8},
      {"RGBA_PVRTC_GL_2BPP", SurfaceFormat::RGBA_PVRTC_GL_2BPP, SurfaceFormat::A8R8G8B8, 8, 8},
      {"RGB_PVRTC_GL_4BPP", SurfaceFormat::RGB_PVRTC_GL_4BPP, SurfaceFormat::A8R8G8B8, 8, 8},
      {"RGBA_PVRTC_GL_4BPP", SurfaceFormat::RGBA_PVRTC_GL_4BPP, SurfaceFormat::A8R8G8B8, 8, 8},
      {"into a compressed format", SurfaceFormat::DXT1, SurfaceFormat::DXT5, 8, 8},
      {"into no format", SurfaceFormat::ETC1_RGB_4BPP, SurfaceFormat::UNKNOWN, 8, 8},
      {"no width", SurfaceFormat::DXT1, SurfaceFormat::A8R8G8B8, 0, 8},
      {"negative height", SurfaceFormat::R8G8B8, SurfaceFormat::A8R8G8B8, 8, -1},
  };
  // Both buffers hold 8 rows of 32 bytes, enough for the largest rectangle in the table.
  const Bytes src(256, 0x5A);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes dst(256, kUntouched);
    SurfaceFormat::copyRect(dst.data(), c.src, c.dst, 32, src.data(), 32, SurfaceFormat(),
                            nullptr, c.width, c.height);
    EXPECT_EQ(dst, Bytes(256, kUntouched));
  }
}

TEST(CopyRect, DecodesBlocksIntoOtherFormats) {
  // Solid blocks over a 5 x 5 rectangle: four blocks, three of them partial.
  const Bytes dxt1Red = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
  // Equal end points and zero indices make the block solid: alpha 0x88 and green 0x07E0. In
  // A4R4G4B4 that is 0x80F0, stored low byte first.
  const Bytes dxt5 = {0x88, 0x88, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
  const Bytes etc1Grey = {0x77, 0x77, 0x77, 0x00, 0, 0, 0, 0}; // 7 * 17 + 2 everywhere
  const struct {
    const char* name;
    SurfaceFormat::Type src, dst;
    const Bytes& block;
    Bytes pixel;
  } cases[] = {
      {"DXT1 to R5G6B5", SurfaceFormat::DXT1, SurfaceFormat::R5G6B5, dxt1Red, {0x00, 0xF8}},
      {"DXT5 to A4R4G4B4", SurfaceFormat::DXT5, SurfaceFormat::A4R4G4B4, dxt5, {0xF0, 0x80}},
      {"ETC1 to B8G8R8", SurfaceFormat::ETC1_RGB_4BPP, SurfaceFormat::B8G8R8, etc1Grey,
       {121, 121, 121}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SurfaceFormat src(c.src);
    int blockBytes = int(c.block.size());
    Bytes blocks;
    for (int i = 0; i < 4; ++i)
      blocks.insert(blocks.end(), c.block.begin(), c.block.end());
    // Three spare bytes per row give the 16-bit formats an odd pitch of 13, so every second row
    // starts at an odd offset.
    const int bytes = int(c.pixel.size()), pitch = 5 * bytes + 3;
    Bytes dst(size_t(5 * pitch), kUntouched);
    // For block formats the source pitch is the size of one row of blocks, here two blocks, not of
    // one row of texels.
    SurfaceFormat::copyRect(dst.data(), src, c.dst, pitch, blocks.data(), 2 * blockBytes,
                            SurfaceFormat(), nullptr, 5, 5);
    Bytes row;
    for (int x = 0; x < 5; ++x)
      row.insert(row.end(), c.pixel.begin(), c.pixel.end());
    row.insert(row.end(), 3, kUntouched);
    for (int y = 0; y < 5; ++y)
      EXPECT_EQ(Bytes(dst.begin() + y * pitch, dst.begin() + (y + 1) * pitch), row) << "row " << y;
  }
}

// Random blocks differ from each other, so fetching a wrong block shows, which the solid blocks
// above cannot reveal.
TEST(CopyRect, FindsETC1BlocksOfLongAndOddRows) {
  // 70 texels wide: 18 blocks per row, the last one partial.
  const int width = 70, height = 6, blocksWide = (width + 3) / 4;
  std::mt19937 random(9);
  Bytes blocks(size_t(8 * blocksWide * 2));
  for (unsigned char& b : blocks)
    b = static_cast<unsigned char>(random());
  Bytes argb(size_t(4 * width * height));
  // The source pitch is passed as 0, so the 18 blocks per row have to follow from the width.
  SurfaceFormat::copyRect(argb.data(), SurfaceFormat::ETC1_RGB_4BPP, SurfaceFormat::A8R8G8B8,
                          4 * width, blocks.data(), 0, SurfaceFormat(), nullptr, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned char rgb[48];
      // Texel (69, 5) lies in block 1 * 18 + 17 = 35, at byte 280, and is number 4 * 1 + 1 = 5
      // within it.
      gr::decodeETC1Block(&blocks[size_t(8 * ((y / 4) * blocksWide + x / 4))], rgb);
      const unsigned char* t = rgb + 3 * (4 * (y % 4) + x % 4);
      const unsigned char* d = &argb[size_t(4 * (y * width + x))];
      // The block decoder gives red, green, blue; A8R8G8B8 stores blue first and alpha last.
      ASSERT_EQ(Bytes(d, d + 4), (Bytes{t[2], t[1], t[0], 0xFF})) << x << ", " << y;
    }
}
