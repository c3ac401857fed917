#include "gr/DXTBlock.h"
#include "gr/ETC1Block.h"
#include "gr/SurfaceFormat.h"

#include "gr/gl1/GL.h"
#include "gr/support/RealContext.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace gr;

namespace {

typedef std::vector<unsigned char> Bytes;

// The largest channel difference between A8B8G8R8 pixels (bytes R, G, B, A).
struct Difference {
  int colour = 0;
  int alpha = 0;
  int at = -1;
};

Difference compareRGBA(const Bytes& ours, const Bytes& reference) {
  Difference d;
  for (size_t i = 0; i < ours.size() && i < reference.size(); ++i) {
    int diff = std::abs(int(ours[i]) - int(reference[i]));
    int& worst = i % 4 == 3 ? d.alpha : d.colour;
    if (diff > worst) {
      worst = diff;
      d.at = int(i / 4);
    }
  }
  return d;
}

// Decodes a whole compressed image into A8B8G8R8 through copyRect.
Bytes decodeToRGBA(SurfaceFormat format, const Bytes& blocks, int width, int height) {
  Bytes rgba(size_t(width) * height * 4, 0xCD);
  SurfaceFormat::copyRect(rgba.data(), format, SurfaceFormat::A8B8G8R8, 4 * width, blocks.data(),
                          std::ptrdiff_t(format.getPitch(width)), SurfaceFormat(), nullptr, width,
                          height);
  return rgba;
}

bool haveImageMagick() { return std::system("convert -version >/dev/null 2>&1 </dev/null") == 0; }

} // namespace

TEST(BlockDecode, UnpacksR5G6B5) {
  const struct {
    std::uint16_t in;
    std::uint32_t out;
  } cases[] = {
      {0xFFFF, 0xFFFFFFFF}, {0x0821, 0xFF080408}, {0x0000, 0xFF000000},
      {0xF800, 0xFFFF0000}, {0x07E0, 0xFF00FF00}, {0x001F, 0xFF0000FF},
      {0x8410, 0xFF838183}, // 16 * 255 / 31 = 131.6, 32 * 255 / 63 = 129.5: truncated
  };
  for (const auto& c : cases)
    EXPECT_EQ(unpackR5G6B5(c.in), c.out) << std::hex << c.in;
}

TEST(BlockDecode, DecodesDXTColourAndAlphaBlocks) {
  // colour0 > colour1: thirds rounded; colour0 <= colour1: half, transparent black.
  struct ColourCase {
    Bytes block;
    std::uint32_t colors[4];
  };
  const ColourCase colourCases[] = {
      // White and black: 2 * 255 / 3 = 170, 255 / 3 = 85.
      {{0xFF, 0xFF, 0x00, 0x00}, {0xFFFFFFFF, 0xFF000000, 0xFFAAAAAA, 0xFF555555}},
      // Red (255) and a red of 8: (510 + 8 + 1) / 3 = 173, (255 + 16 + 1) / 3 = 90.
      {{0x00, 0xF8, 0x00, 0x08}, {0xFFFF0000, 0xFF080000, 0xFFAD0000, 0xFF5A0000}},
      // Equal end points: the same colour again, then transparent black.
      {{0x21, 0x08, 0x21, 0x08}, {0xFF080408, 0xFF080408, 0xFF080408, 0x00000000}},
      // Black below white: the truncated mean 127.
      {{0x00, 0x00, 0xFF, 0xFF}, {0xFF000000, 0xFFFFFFFF, 0xFF7F7F7F, 0x00000000}},
  };
  for (const ColourCase& c : colourCases) {
    std::uint32_t colors[4];
    decodeDXTColorBlock(c.block.data(), colors);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(colors[i], c.colors[i]) << "colour " << i << " of " << int(c.block[1]);
  }

  struct AlphaCase {
    unsigned char a0, a1;
    unsigned char alphas[8];
  };
  const AlphaCase alphaCases[] = {
      {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}},
      {255, 0, {255, 0, 219, 182, 146, 109, 73, 36}},
      {7, 7, {7, 7, 7, 7, 7, 7, 0, 255}},
      {200, 100, {200, 100, 186, 171, 157, 143, 129, 114}},
  };
  for (const AlphaCase& c : alphaCases) {
    unsigned char block[8] = {c.a0, c.a1};
    unsigned char alphas[8];
    decodeDXT5AlphaBlock(block, alphas);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(alphas[i], c.alphas[i]) << "alpha " << i << " of " << int(c.a0) << ", " << int(c.a1);
  }
}

TEST(BlockDecode, FetchesTexelsOfEachDXTFormat) {
  // One row of two blocks each: the second block of every image is the one read.
  // Its colours: 0x0821 twice (three-colour mode), texel numbers 0, 1, 2, 3 in row 1.
  Bytes dxt1(16, 0);
  const unsigned char colour[8] = {0x21, 0x08, 0x21, 0x08, 0x00, 0xE4, 0x00, 0x00};
  std::copy(colour, colour + 8, dxt1.begin() + 8);
  EXPECT_EQ(fetchDXT1Texel(16, 1, 4, dxt1.data()), 0xFF080408u);
  EXPECT_EQ(fetchDXT1Texel(16, 1, 6, dxt1.data()), 0xFF080408u);
  EXPECT_EQ(fetchDXT1Texel(16, 1, 7, dxt1.data()), 0x00000000u);

  // DXT3: alpha nibbles 0xF, 0x8, 0x0, 0x1 in row 1.
  Bytes dxt3(32, 0);
  dxt3[16 + 2] = 0x8F;
  dxt3[16 + 3] = 0x10;
  std::copy(colour, colour + 8, dxt3.begin() + 24);
  EXPECT_EQ(fetchDXT3Texel(32, 1, 4, dxt3.data()), 0xFF080408u);
  EXPECT_EQ(fetchDXT3Texel(32, 1, 5, dxt3.data()), 0x88080408u);
  EXPECT_EQ(fetchDXT3Texel(32, 1, 6, dxt3.data()), 0x00080408u);
  // Colour number 3 is black here, but its alpha still comes from the alpha data.
  EXPECT_EQ(fetchDXT3Texel(32, 1, 7, dxt3.data()), 0x11000000u);

  // DXT5: alphas 0 and 255 (six steps and 0, 255); texel 4 (x 0, y 1) takes
  // number 2 (51), texel 7 number 7 (255), texel 15 number 5 (204).
  Bytes dxt5(32, 0);
  unsigned char* b = dxt5.data() + 16;
  b[0] = 0;
  b[1] = 255;
  std::uint32_t low = 2u << 12 | 7u << 21; // texels 4 and 7
  b[2] = low & 0xFF;
  b[3] = (low >> 8) & 0xFF;
  b[4] = (low >> 16) & 0xFF;
  std::uint32_t high = 5u << 21; // texel 15
  b[7] = (high >> 16) & 0xFF;
  std::copy(colour, colour + 8, dxt5.begin() + 24);
  dxt5[24 + 4 + 3] = 0xC0; // row 3: colour number 3 at x 3
  EXPECT_EQ(fetchDXT5Texel(32, 1, 4, dxt5.data()), 0x33080408u);
  EXPECT_EQ(fetchDXT5Texel(32, 1, 7, dxt5.data()), 0xFF000000u);
  EXPECT_EQ(fetchDXT5Texel(32, 3, 7, dxt5.data()), 0xCC000000u);
}

TEST(BlockDecode, DecodesETC1ModesByHand) {
  struct Case {
    const char* name;
    unsigned char block[8];
    unsigned char first[3], second[3]; // pixel (0, 0) and pixel (3, 3)
  };
  const Case cases[] = {
      // Individual, no flip, table rows 0, indices 0: 255 + 2 clamps, 0 + 2.
      {"individual", {0xF0, 0xF0, 0xF0, 0x00, 0, 0, 0, 0}, {255, 255, 255}, {2, 2, 2}},
      // Differential: 31 + 1 wraps to 0.
      {"wrap up", {0xF9, 0xF9, 0xF9, 0x02, 0, 0, 0, 0}, {255, 255, 255}, {2, 2, 2}},
      // Differential: 1 - 4 wraps to 29, widened to 239; 1 widens to 8.
      {"wrap down", {0x0C, 0x0C, 0x0C, 0x02, 0, 0, 0, 0}, {10, 10, 10}, {241, 241, 241}},
      // Table rows 7 and 7, every index 3 (-183): red 0x8 * 17 = 136 clamps to 0.
      {"clamp low", {0x8F, 0x00, 0x00, 0xFC, 0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0}, {72, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char rgb[48];
    decodeETC1Block(c.block, rgb);
    EXPECT_EQ(Bytes(rgb, rgb + 3), Bytes(c.first, c.first + 3));
    EXPECT_EQ(Bytes(rgb + 45, rgb + 48), Bytes(c.second, c.second + 3));
  }

  // Halves: flip clear splits left | right, flip set top / bottom.
  unsigned char split[8] = {0xF0, 0xF0, 0xF0, 0x00, 0, 0, 0, 0};
  unsigned char rgb[48];
  decodeETC1Block(split, rgb);
  std::string sides;
  for (int p = 0; p < 16; ++p)
    sides += rgb[3 * p] == 255 ? 'A' : 'B';
  EXPECT_EQ(sides, "AABBAABBAABBAABB");
  split[3] = 0x01;
  decodeETC1Block(split, rgb);
  sides.clear();
  for (int p = 0; p < 16; ++p)
    sides += rgb[3 * p] == 255 ? 'A' : 'B';
  EXPECT_EQ(sides, "AAAAAAAABBBBBBBB");
}

// DXT1 and DXT5 images decoded by us and by ImageMagick: the blocks that
// ImageMagick's compressor made, and random blocks in the same file (which
// use the three-colour mode too). ImageMagick's interpolated colours and
// alphas may round differently from ours, by one step at most.
TEST(BlockDecode, MatchesImageMagickDDS) {
  if (!haveImageMagick())
    GTEST_SKIP() << "ImageMagick's convert is not installed";
  const int width = 38, height = 22; // partial blocks on both edges
  std::mt19937 random(77);
  std::string source;
  for (int i = 0; i < width * height; ++i) {
    // Colour ramps with noise and a few transparent holes.
    int x = i % width, y = i / width;
    source += char(x * 255 / width ^ (random() & 15));
    source += char(y * 255 / height);
    source += char(random() & 0xFF);
    source += char(random() % 7 == 0 ? 0 : 128 + (x + y) * 2);
  }
  support::TempFolder folder;
  folder.write("source.rgba", source);
  std::string size = std::to_string(width) + "x" + std::to_string(height);

  const struct {
    const char* compression;
    SurfaceFormat::Type format;
  } cases[] = {{"dxt1", SurfaceFormat::DXT1}, {"dxt5", SurfaceFormat::DXT5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.compression);
    std::string make = "convert -size " + size + " -depth 8 rgba:'" + folder / "source.rgba" +
                       "' -define dds:compression=" + c.compression +
                       " -define dds:mipmaps=0 '" + folder / "made.dds" + "' </dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    std::string file = folder.read("made.dds");
    SurfaceFormat format(c.format);
    size_t bytes = size_t(SurfaceFormat::getMemorySize(format, width, height));
    ASSERT_EQ(file.size(), 128 + bytes) << "a DDS without mipmaps: 128-byte header, then blocks";
    ASSERT_EQ(file.substr(84, 4), c.format == SurfaceFormat::DXT1 ? "DXT1" : "DXT5");

    std::string randomBlocks;
    for (size_t i = 0; i < bytes; ++i)
      randomBlocks += char(random() & 0xFF);
    if (c.format == SurfaceFormat::DXT5) {
      // ImageMagick reads every DXT5 colour block in the four-colour mode; ours
      // take the three-colour mode when colour0 <= colour1, as DXT1 blocks do
      // (checked by hand above). Keep colour0 > colour1 here.
      for (size_t at = 8; at < bytes; at += 16) {
        unsigned char* p = reinterpret_cast<unsigned char*>(&randomBlocks[at]);
        unsigned c0 = p[0] | p[1] << 8, c1 = p[2] | p[3] << 8;
        if (c0 < c1)
          std::swap(c0, c1);
        if (c0 == c1)
          c0 == 0 ? ++c0 : --c1;
        p[0] = c0 & 0xFF, p[1] = c0 >> 8, p[2] = c1 & 0xFF, p[3] = c1 >> 8;
      }
    }
    for (const std::string& blocks : {file.substr(128), randomBlocks}) {
      folder.write("test.dds", file.substr(0, 128) + blocks);
      std::string back = "convert '" + folder / "test.dds" + "' -depth 8 rgba:'" +
                         folder / "reference.rgba" + "' </dev/null";
      ASSERT_EQ(std::system(back.c_str()), 0) << back;
      std::string reference = folder.read("reference.rgba");
      Bytes ours = decodeToRGBA(format, Bytes(blocks.begin(), blocks.end()), width, height);
      ASSERT_EQ(reference.size(), ours.size());
      Difference d = compareRGBA(ours, Bytes(reference.begin(), reference.end()));
      EXPECT_LE(d.colour, 1) << "texel " << d.at;
      EXPECT_LE(d.alpha, 1) << "texel " << d.at;
    }
  }
}

// ETC1 images decoded by us and by Mesa's OpenGL from the same random blocks.
// Desktop OpenGL may refuse the ETC1 name; ETC2 decodes every ETC1 block
// alike except differential blocks whose second colour leaves 0..31 (ETC2
// modes of their own), so those are kept in range here and the wrap is
// checked by hand above.
TEST(BlockDecode, MatchesMesaETC1) {
  TREB_NEED_DISPLAY();
  grtest::RealContext real;
  ASSERT_TRUE(real.open(64, 64, 0));
  const int width = 18, height = 10; // the last block column and row are partial
  const int blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
  std::mt19937 random(1234);
  Bytes blocks(size_t(8 * blocksWide * blocksHigh));
  for (unsigned char& b : blocks)
    b = static_cast<unsigned char>(random());
  for (size_t at = 0; at < blocks.size(); at += 8) {
    if (!(blocks[at + 3] & 2))
      continue;
    for (int c = 0; c < 3; ++c) {
      int first = blocks[at + c] >> 3, delta = ((blocks[at + c] & 7) ^ 4) - 4;
      if (first + delta < 0 || first + delta > 31)
        blocks[at + c] &= 0xF8;
    }
  }

  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  while (glGetError() != GL_NO_ERROR) {
  }
  glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_ETC1_RGB8_OES, width, height, 0,
                         GLsizei(blocks.size()), blocks.data());
  if (glGetError() != GL_NO_ERROR)
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGB8_ETC2, width, height, 0,
                           GLsizei(blocks.size()), blocks.data());
  ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "neither ETC1 nor ETC2 uploads";
  Bytes reference(size_t(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, reference.data());
  glDeleteTextures(1, &texture);
  ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  Bytes ours = decodeToRGBA(SurfaceFormat::ETC1_RGB_4BPP, blocks, width, height);
  for (int i = 0; i < width * height; ++i)
    ASSERT_EQ(Bytes(ours.begin() + 4 * i, ours.begin() + 4 * i + 4),
              Bytes(reference.begin() + 4 * i, reference.begin() + 4 * i + 4))
        << "texel (" << i % width << ", " << i / width << ")";
}
