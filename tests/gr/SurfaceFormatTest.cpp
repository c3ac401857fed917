/*
 * Checks what a surface format says of itself: name, bits per pixel, channel masks, float
 * channels, memory size and row pitch. Expected values come from a Python model run as a separate
 * program, from tables in the tests, or from a second method that has to agree with the first.
 * Formats are handled by number from 0 to FORMAT_COUNT - 1, and those numbers also index the
 * model's lines, so the order of the formats matters.
 */
#include "gr/SurfaceFormat.h"

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "PixelModel.h"

using gr::SurfaceFormat;

// The descriptor and name tables against the Python model's own copy.
TEST(SurfaceFormatTest, TableMatchesTheModel) {
  std::vector<std::string> lines = pixelModelLines({"table"});
  // Stops the test when the model gave too few lines, since the loop indexes them by format
  // number.
  ASSERT_EQ(lines.size(), size_t(SurfaceFormat::FORMAT_COUNT)) << "python3 could not run the pixel model";
  for (int n = 0; n < SurfaceFormat::FORMAT_COUNT; ++n) {
    std::istringstream in(lines[size_t(n)]);
    // An empty line leaves number at -1, which matches no n and ends the test before the masks are
    // used.
    int number = -1, bits = -1;
    std::string name;
    std::uint32_t red, green, blue, alpha;
    in >> number >> name >> bits >> red >> green >> blue >> alpha;
    ASSERT_EQ(number, n);
    SurfaceFormat f(n);
    EXPECT_EQ(f.type(), n);
    EXPECT_EQ(f.toString(), name);
    EXPECT_EQ(f.getBitsPerPixel(), bits) << name;
    EXPECT_EQ(f.getRedMask(), red) << name;
    EXPECT_EQ(f.getGreenMask(), green) << name;
    EXPECT_EQ(f.getBlueMask(), blue) << name;
    EXPECT_EQ(f.getAlphaMask(), alpha) << name;
    EXPECT_EQ(f.hasAlpha(), alpha != 0) << name;
    // These groups are ranges of format numbers, so a format inserted before or inside one means
    // changing the limits here.
    EXPECT_EQ(f.isCompressed(), n >= 26 && n <= 33) << name;
    EXPECT_EQ(f.isFloat(), n >= 34 && n <= 39) << name;
    EXPECT_EQ(f.isPalette(), n == 10 || n == 11) << name;
  }
}

TEST(SurfaceFormatTest, NumbersOutOfRangeAreUnknown) {
  // 44 has to lie at or past FORMAT_COUNT, so it must grow when formats are added.
  for (int n : {-1, 44, 1000, std::numeric_limits<int>::min()}) {
    SurfaceFormat f(n);
    EXPECT_EQ(f.type(), SurfaceFormat::UNKNOWN) << n;
    EXPECT_STREQ(f.toString(), "UNKNOWN");
    EXPECT_EQ(f.getBitsPerPixel(), 0);
  }
  EXPECT_EQ(SurfaceFormat(), SurfaceFormat(SurfaceFormat::UNKNOWN));
  EXPECT_NE(SurfaceFormat(SurfaceFormat::R8G8B8), SurfaceFormat(SurfaceFormat::B8G8R8));
}

TEST(SurfaceFormatTest, FloatChannels) {
  struct Case {
    SurfaceFormat::Type type;
    // Bits of one channel, not of the pixel: A16B16G16R16F gives 16, not 64. Formats without float
    // channels give 0.
    int bits;
    // Place of red, green, blue and alpha among the pixel's floats, -1 for a channel the format
    // lacks.
    int position[4];
  };
  const Case cases[] = {
      {SurfaceFormat::R16F, 16, {0, -1, -1, -1}},          {SurfaceFormat::G16R16F, 16, {0, 1, -1, -1}},
      {SurfaceFormat::A16B16G16R16F, 16, {0, 1, 2, 3}},    {SurfaceFormat::R32F, 32, {0, -1, -1, -1}},
      {SurfaceFormat::G32R32F, 32, {0, 1, -1, -1}},        {SurfaceFormat::A32B32G32R32F, 32, {0, 1, 2, 3}},
      {SurfaceFormat::A8R8G8B8, 0, {-1, -1, -1, -1}},      {SurfaceFormat::D32, 0, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SurfaceFormat f(c.type);
    EXPECT_EQ(f.getFloatChannelBits(), c.bits) << f.toString();
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(f.getFloatChannelPosition(k), c.position[k]) << f.toString() << " channel " << k;
    // Channel numbers outside 0 to 3 are answered with -1 too.
    EXPECT_EQ(f.getFloatChannelPosition(4), -1);
    EXPECT_EQ(f.getFloatChannelPosition(-1), -1);
  }
}

TEST(SurfaceFormatTest, MemorySizeAndPitch) {
  struct Case {
    SurfaceFormat::Type type;
    int width, height;
    std::uint64_t size, pitch;
  };
  // DXT and ETC1 sizes count whole 4 x 4 blocks: DXT1 at 9 x 5 is 3 blocks of 8 bytes across, so a
  // pitch of 24, and 2 down, so 48 bytes. PVRTC has a least size, 16 x 8 pixels at 2 bits and 8 x
  // 8 at 4 bits: 4 x 4 at 2 bits takes 16 x 8 x 2 / 8 = 32 bytes. A negative height empties the
  // surface but not the pitch, which depends on the width alone. In the last row the width rounds
  // up to 2^29 blocks, and that rounding would overflow an int.
  const Case cases[] = {
      {SurfaceFormat::DXT1, 1, 1, 8, 8},
      {SurfaceFormat::DXT1, 9, 5, 3 * 8 * 2, 24},
      {SurfaceFormat::DXT3, 4, 4, 16, 16},
      {SurfaceFormat::DXT5, 5, 5, 64, 32},
      {SurfaceFormat::DXT5, 0, 7, 0, 0},
      {SurfaceFormat::RGB_PVRTC_GL_2BPP, 4, 4, 32, 32},
      {SurfaceFormat::RGBA_PVRTC_GL_2BPP, 32, 16, 128, 64},
      {SurfaceFormat::RGB_PVRTC_GL_4BPP, 16, 2, 64, 64},
      {SurfaceFormat::RGBA_PVRTC_GL_4BPP, 4, 4, 32, 32},
      {SurfaceFormat::ETC1_RGB_4BPP, 2, 2, 8, 8},
      {SurfaceFormat::ETC1_RGB_4BPP, 8, 12, 48, 16},
      // Partial blocks at the edges still take whole blocks.
      {SurfaceFormat::ETC1_RGB_4BPP, 6, 6, 32, 16},
      {SurfaceFormat::ETC1_RGB_4BPP, 18, 10, 5 * 8 * 3, 40},
      // Rows of 4-bit pixels end on a whole byte.
      {SurfaceFormat::P4, 3, 1, 2, 2},
      {SurfaceFormat::P4, 3, 3, 6, 2},
      {SurfaceFormat::P4, 4, 3, 6, 2},
      {SurfaceFormat::P8, 3, 3, 9, 3},
      {SurfaceFormat::R8G8B8, 5, 3, 45, 15},
      {SurfaceFormat::R5G6B5, 7, 2, 28, 14},
      {SurfaceFormat::A32B32G32R32F, 3, 2, 96, 48},
      {SurfaceFormat::UNKNOWN, 100, 100, 0, 0},
      {SurfaceFormat::A8R8G8B8, -4, 10, 0, 0},
      {SurfaceFormat::A8R8G8B8, 10, -4, 0, 40},
      // Sizes past 32 bits.
      {SurfaceFormat::A32B32G32R32F, 65536, 65536, std::uint64_t(1) << 36, std::uint64_t(1) << 20},
      {SurfaceFormat::A8R8G8B8, std::numeric_limits<int>::max(), 4,
       std::uint64_t(std::numeric_limits<int>::max()) * 16, std::uint64_t(std::numeric_limits<int>::max()) * 4},
      {SurfaceFormat::DXT5, std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
       std::uint64_t(1) << 33 << 29, std::uint64_t(1) << 33},
  };
  for (const Case& c : cases) {
    SurfaceFormat f(c.type);
    EXPECT_EQ(SurfaceFormat::getMemorySize(f, c.width, c.height), c.size)
        << f.toString() << " " << c.width << " x " << c.height;
    EXPECT_EQ(f.getPitch(c.width), c.pitch) << f.toString() << " " << c.width;
  }
}

// A row of an uncompressed format is one pitch, and a surface is its rows.
TEST(SurfaceFormatTest, UncompressedSurfacesAreRowsOfOnePitch) {
  for (int n = 0; n < SurfaceFormat::FORMAT_COUNT; ++n) {
    SurfaceFormat f(n);
    // A row of blocks covers several pixel rows, so one pixel row of these formats already costs
    // as much as a whole block row.
    if (f.isCompressed())
      continue;
    for (int w = 0; w < 10; ++w) {
      std::uint64_t pitch = f.getPitch(w);
      EXPECT_EQ(SurfaceFormat::getMemorySize(f, w, 1), pitch) << f.toString() << " " << w;
      // Padding applies to each row, not to the surface: P4 at width 3 takes 2 bytes a row and 14
      // for seven rows, where 84 bits packed tightly would fit in 11.
      EXPECT_EQ(SurfaceFormat::getMemorySize(f, w, 7), pitch * 7) << f.toString() << " " << w;
    }
  }
}
