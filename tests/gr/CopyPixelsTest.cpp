/*
 * Checks SurfaceFormat::copyPixels, which converts a run of pixels between formats, in four ways:
 * against bytes worked out by hand, against a Python model, for conversions that must write
 * nothing, and against the channel-by-channel path of PixelConverter. Source data comes from a
 * generator with fixed seeds, shaped by sourceFor to suit the format. Destinations are larger than
 * the run or filled beforehand, so a write outside the converted pixels shows as a difference.
 * Buffers are compared as hex text to make a failure readable.
 */
#include "gr/SurfaceFormat.h"

#include "gr/HalfFloat.h"
#include "gr/PixelConverter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PixelModel.h"
#include "support/Python.h"

using gr::SurfaceFormat;
using Bytes = std::vector<unsigned char>;

namespace {

// A small deterministic generator for test data.
struct Random {
  // Must not start at zero: shifts and exclusive ors keep zero at zero, and every number after it
  // would be zero too.
  std::uint32_t state;
  std::uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  // Each byte is the top one of a fresh 32-bit number, so n bytes advance the generator n times.
  Bytes bytes(size_t n) {
    Bytes b(n);
    for (unsigned char& c : b)
      c = static_cast<unsigned char>(next() >> 24);
    return b;
  }
  // Mostly 0..1 with strays outside and a few specials.
  float channel() {
    // Six of the sixteen remainders pick a special value: below and above the range, both ends,
    // NaN and one 8-bit step. The other ten spread the upper 24 bits over about -0.05 to 1.05, so
    // clamping is exercised near both ends too.
    std::uint32_t r = next();
    switch (r % 16) {
    case 0: return -0.5f;
    case 1: return 1.5f;
    case 2: return 1.f;
    case 3: return 0.f;
    case 4: return __builtin_nanf("");
    case 5: return 1.f / 255.f;
    default: return float(r >> 8) / float(1 << 24) * 1.1f - 0.05f;
    }
  }
};

// Source bytes for count pixels of format f: channel values for float
// formats, random bits for the rest.
Bytes sourceFor(const SurfaceFormat& f, int count, Random& rnd) {
  // The four spare bytes also make the loop below sufficient. It fills whole groups of four only,
  // and what it leaves is shorter than the spare part: seven R16F pixels take 14 bytes, the buffer
  // has 18, and 16 are filled.
  size_t size = size_t(SurfaceFormat::getMemorySize(f, count, 1)) + 4;
  if (!f.isFloat())
    return rnd.bytes(size);
  Bytes b(size);
  for (size_t at = 0; at + 4 <= size; at += 4) {
    // Random bits would mostly be huge, tiny or invalid as floats, so real channel values are
    // stored: two halves or one float for each four bytes. The braces fix the order of the two
    // channel() calls, which keeps the data repeatable.
    if (f.getFloatChannelBits() == 16) {
      std::uint16_t h[2] = {gr::floatToHalf(rnd.channel()), gr::floatToHalf(rnd.channel())};
      std::memcpy(&b[at], h, 4);
    } else {
      float v = rnd.channel();
      std::memcpy(&b[at], &v, 4);
    }
  }
  return b;
}

std::string hexOf(const Bytes& b) { return support::hexOf(std::string(b.begin(), b.end())); }

// The palette entry is UNKNOWN where the conversion is to run without a palette.
struct Pair {
  SurfaceFormat::Type dst, src, palette;
};

} // namespace

// Conversions worked out by hand, byte for byte.
TEST(CopyPixelsTest, KnownConversions) {
  // Three A8R8G8B8 entries of four bytes: index 1 starts at 0x10 and index 2 at 0x50.
  const Bytes palette = {0, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
  struct Case {
    SurfaceFormat::Type dst, src;
    Bytes source;
    Bytes expected;
    int count;
  };
  // The bytes of A8R8G8B8 lie in memory as blue, green, red, alpha. Narrowing drops low bits: 0F
  // F0 1F 80 keeps the nibbles 0, F, 1, 8, which make 0x81F0, stored as F0 81. Widening fills with
  // zeros and does not repeat bits, so full 5-bit red becomes 0xF8 and a set alpha bit becomes
  // 0x80. A missing alpha reads as 0xFF.
  const Case cases[] = {
      {SurfaceFormat::A8R8G8B8, SurfaceFormat::R8G8B8, {0x11, 0x22, 0x33}, {0x11, 0x22, 0x33, 0xFF}, 1},
      {SurfaceFormat::A8R8G8B8, SurfaceFormat::A1R5G5B5, {0x00, 0x80}, {0, 0, 0, 0x80}, 1},
      {SurfaceFormat::A8R8G8B8, SurfaceFormat::A1R5G5B5, {0xFF, 0x7F}, {0xF8, 0xF8, 0xF8, 0}, 1},
      {SurfaceFormat::R8G8B8, SurfaceFormat::R5G6B5, {0xFF, 0xFF}, {0xF8, 0xFC, 0xF8}, 1},
      {SurfaceFormat::A8B8G8R8, SurfaceFormat::L8, {0x40}, {0x40, 0x40, 0x40, 0xFF}, 1},
      {SurfaceFormat::X8R8G8B8, SurfaceFormat::A8R8G8B8, {1, 2, 3, 4}, {1, 2, 3, 0xFF}, 1},
      {SurfaceFormat::A8B8G8R8, SurfaceFormat::A8R8G8B8, {1, 2, 3, 4}, {3, 2, 1, 4}, 1},
      {SurfaceFormat::A8R8G8B8, SurfaceFormat::A8, {0x7F}, {0xFF, 0xFF, 0xFF, 0x7F}, 1},
      {SurfaceFormat::R5G6B5, SurfaceFormat::A8R8G8B8, {0xFF, 0x07, 0xF8, 0}, {0x3F, 0xF8}, 1},
      {SurfaceFormat::A4R4G4B4, SurfaceFormat::A8R8G8B8, {0x0F, 0xF0, 0x1F, 0x80}, {0xF0, 0x81}, 1},
      // The first pixel of a P4 byte is its high half.
      {SurfaceFormat::A8R8G8B8, SurfaceFormat::P4, {0x12}, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80}, 2},
      {SurfaceFormat::A8R8G8B8, SurfaceFormat::P8, {2, 0}, {0x50, 0x60, 0x70, 0x80, 0, 0, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    // Two bytes of 0xCD follow the run and are expected back unchanged, which catches a conversion
    // that writes too far.
    Bytes dst(c.expected.size() + 2, 0xCD);
    SurfaceFormat::copyPixels(dst.data(), c.source.data(), c.dst, c.src, SurfaceFormat::A8R8G8B8,
                              palette.data(), c.count);
    Bytes expected = c.expected;
    expected.push_back(0xCD);
    expected.push_back(0xCD);
    EXPECT_EQ(hexOf(dst), hexOf(expected))
        << SurfaceFormat(c.src).toString() << " -> " << SurfaceFormat(c.dst).toString();
  }
}

// The pairs that the image readers, the palettes and the 2-D drawing use, and
// a few odd ones, against the Python model. Seven pixels per run, so that 4-bit
// runs end in the middle of a byte; the destination's bytes past the run must
// stay.
TEST(CopyPixelsTest, MatchesTheModel) {
  using F = SurfaceFormat;
  const Pair pairs[] = {
      // Image readers into the formats of textures.
      {F::A8B8G8R8, F::P8, F::X8B8G8R8},   {F::A8B8G8R8, F::P4, F::X8B8G8R8},
      {F::A8B8G8R8, F::P8, F::A8R8G8B8},   {F::B8G8R8, F::R8G8B8, F::UNKNOWN},
      {F::A8B8G8R8, F::A8R8G8B8, F::UNKNOWN}, {F::A8B8G8R8, F::X8R8G8B8, F::UNKNOWN},
      {F::A8B8G8R8, F::R5G5B5, F::UNKNOWN}, {F::A8B8G8R8, F::R5G6B5, F::UNKNOWN},
      {F::A8B8G8R8, F::R4G4B4A4, F::UNKNOWN}, {F::A8B8G8R8, F::R5G5B5A1, F::UNKNOWN},
      {F::A8B8G8R8, F::L8, F::UNKNOWN},     {F::A8B8G8R8, F::A8L8, F::UNKNOWN},
      {F::A8B8G8R8, F::B8G8R8, F::UNKNOWN}, {F::B8G8R8, F::L8, F::UNKNOWN},
      {F::R5G6B5, F::B8G8R8, F::UNKNOWN},   {F::R4G4B4A4, F::A8B8G8R8, F::UNKNOWN},
      {F::R5G5B5A1, F::A8B8G8R8, F::UNKNOWN}, {F::L8, F::B8G8R8, F::UNKNOWN},
      {F::A8L8, F::A8B8G8R8, F::UNKNOWN},
      // Palettes, colours of the 2-D drawing and the common conversions.
      {F::A8R8G8B8, F::X8B8G8R8, F::UNKNOWN}, {F::X8B8G8R8, F::A8R8G8B8, F::UNKNOWN},
      {F::A32B32G32R32F, F::A8R8G8B8, F::UNKNOWN}, {F::A8R8G8B8, F::A32B32G32R32F, F::UNKNOWN},
      {F::A8R8G8B8, F::R8G8B8, F::UNKNOWN}, {F::R5G6B5, F::A8R8G8B8, F::UNKNOWN},
      {F::A4R4G4B4, F::A8R8G8B8, F::UNKNOWN}, {F::A8R8G8B8, F::P8, F::A8R8G8B8},
      {F::X8R8G8B8, F::A8R8G8B8, F::UNKNOWN}, {F::A1R5G5B5, F::A8R8G8B8, F::UNKNOWN},
      // Half and float channels, missing channels, narrow and odd layouts.
      {F::A16B16G16R16F, F::A8R8G8B8, F::UNKNOWN}, {F::A8R8G8B8, F::A16B16G16R16F, F::UNKNOWN},
      {F::R16F, F::G32R32F, F::UNKNOWN},   {F::A32B32G32R32F, F::R16F, F::UNKNOWN},
      {F::A8R8G8B8, F::R32F, F::UNKNOWN},  {F::G16R16F, F::L8, F::UNKNOWN},
      {F::A8R8G8B8, F::A8, F::UNKNOWN},    {F::A8, F::A8R8G8B8, F::UNKNOWN},
      {F::A8R8G8B8, F::D24, F::UNKNOWN},   {F::A8R8G8B8, F::R6G6B6, F::UNKNOWN},
      {F::R6G6B6, F::A8R8G8B8, F::UNKNOWN}, {F::R3G3B2, F::A8R8G8B8, F::UNKNOWN},
      {F::A8R3G2B3, F::A1B5G5R5, F::UNKNOWN}, {F::A4B4G4R4, F::X4R4G4B4, F::UNKNOWN},
      {F::L8, F::A8R8G8B8, F::UNKNOWN},    {F::P4, F::A8R8G8B8, F::UNKNOWN},
      {F::A8R8G8B8, F::P4, F::A16B16G16R16F}, {F::R5G6B5, F::P8, F::R5G6B5},
      // Equal formats, compressed formats, a palette source without a palette.
      {F::P4, F::P4, F::UNKNOWN},          {F::X8R8G8B8, F::X8R8G8B8, F::UNKNOWN},
      {F::A8R8G8B8, F::DXT1, F::UNKNOWN},  {F::ETC1_RGB_4BPP, F::A8R8G8B8, F::UNKNOWN},
  };
  const int count = 7;
  // One generator feeds all pairs in turn, so adding or moving a pair changes the data of those
  // after it.
  Random rnd{0x2468ACE1u};
  std::vector<std::string> requests;
  std::vector<Bytes> results;
  for (const Pair& p : pairs) {
    F dst(p.dst), src(p.src), pal(p.palette);
    Bytes source = sourceFor(src, count, rnd);
    // 256 entries are made for 4-bit sources too. An empty palette is passed to copyPixels as a
    // null pointer.
    Bytes palette = pal == F::UNKNOWN ? Bytes() : sourceFor(pal, 256, rnd);
    Bytes before = rnd.bytes(size_t(F::getMemorySize(dst, count, 1)) + 4);
    Bytes after = before;
    F::copyPixels(after.data(), source.data(), dst, src, pal, palette.empty() ? nullptr : palette.data(),
                  count);
    // One request is a line of destination, source and palette format numbers, the count, then
    // source, palette and prior destination in hex. The model needs the prior bytes to predict
    // those that must stay.
    requests.push_back(std::to_string(p.dst) + "," + std::to_string(p.src) + "," +
                       std::to_string(p.palette) + "," + std::to_string(count) + "," + hexOf(source) +
                       "," + hexOf(palette) + "," + hexOf(before));
    results.push_back(after);
  }
  // All requests go to the model together, and answer i belongs to request i.
  std::vector<std::string> expected = pixelModelLines(requests);
  // Has to stop the test on a mismatch, because the loop below indexes expected by request.
  ASSERT_EQ(expected.size(), requests.size()) << "python3 could not run the pixel model";
  for (size_t i = 0; i < requests.size(); ++i)
    EXPECT_EQ(hexOf(results[i]), expected[i]) << F(pairs[i].src).toString() << " -> "
                                               << F(pairs[i].dst).toString() << " (palette "
                                               << F(pairs[i].palette).toString() << ")";
}

TEST(CopyPixelsTest, WritesNothingItCannotConvert) {
  Random rnd{99};
  Bytes source = rnd.bytes(1024), palette = rnd.bytes(1024);
  // Shared by all calls below and checked once at the end, so a single changed byte from any of
  // them fails the test.
  Bytes dst(1024, 0x5A);
  // Relies on the compressed formats being consecutive in the enum, from DXT1 to ETC1_RGB_4BPP.
  // Each is tried as destination and as source against every other format.
  for (int c = SurfaceFormat::DXT1; c <= SurfaceFormat::ETC1_RGB_4BPP; ++c) {
    for (int o = 0; o < SurfaceFormat::FORMAT_COUNT; ++o) {
      if (o == c)
        continue;
      SurfaceFormat::copyPixels(dst.data(), source.data(), SurfaceFormat(c), SurfaceFormat(o),
                                SurfaceFormat::A8R8G8B8, palette.data(), 16);
      SurfaceFormat::copyPixels(dst.data(), source.data(), SurfaceFormat(o), SurfaceFormat(c),
                                SurfaceFormat::A8R8G8B8, palette.data(), 16);
    }
  }
  // A palette source cannot be resolved without a palette, nor with one whose own format is
  // compressed.
  for (SurfaceFormat::Type p : {SurfaceFormat::P4, SurfaceFormat::P8}) {
    SurfaceFormat::copyPixels(dst.data(), source.data(), SurfaceFormat::A8R8G8B8, p,
                              SurfaceFormat::A8R8G8B8, nullptr, 16);
    SurfaceFormat::copyPixels(dst.data(), source.data(), SurfaceFormat::A8R8G8B8, p,
                              SurfaceFormat::DXT5, palette.data(), 16);
  }
  // A valid pair this time: the counts 0 and -5 alone have to prevent any write.
  SurfaceFormat::copyPixels(dst.data(), source.data(), SurfaceFormat::A8R8G8B8, SurfaceFormat::R8G8B8,
                            SurfaceFormat::UNKNOWN, nullptr, 0);
  SurfaceFormat::copyPixels(dst.data(), source.data(), SurfaceFormat::A8R8G8B8, SurfaceFormat::R8G8B8,
                            SurfaceFormat::UNKNOWN, nullptr, -5);
  for (unsigned char b : dst)
    ASSERT_EQ(b, 0x5A);
}

// Whatever shortcut copyPixels takes for a pair must give the bytes of the
// channel-by-channel conversion, for every pair of different formats, runs
// shorter and longer than the 16 or 256 pixels a 4- or 8-bit source can hold.
TEST(CopyPixelsTest, EveryPairMatchesTheChannelPath) {
  Random rnd{12345};
  // The palette entries differ in size and channels: four bytes with and without alpha, three
  // bytes, and eight bytes of half floats.
  const SurfaceFormat palettes[] = {SurfaceFormat::A8R8G8B8, SurfaceFormat::X8B8G8R8, SurfaceFormat::B8G8R8,
                                    SurfaceFormat::A16B16G16R16F};
  for (int d = 0; d < SurfaceFormat::FORMAT_COUNT; ++d) {
    for (int s = 0; s < SurfaceFormat::FORMAT_COUNT; ++s) {
      // Equal formats are left out here; the model test covers them with P4 and X8R8G8B8.
      if (d == s)
        continue;
      SurfaceFormat dst(d), src(s);
      for (const SurfaceFormat& pal : palettes) {
        Bytes palette = sourceFor(pal, 256, rnd);
        for (int count : {1, 2, 3, 5, 8, 15, 16, 17, 33, 255, 256, 300}) {
          Bytes source = sourceFor(src, count, rnd);
          // Both buffers start with the same random bytes, so the comparison also covers the spare
          // bytes and any half byte that an odd count leaves over.
          Bytes fast = rnd.bytes(size_t(SurfaceFormat::getMemorySize(dst, count, 1)) + 4);
          Bytes slow = fast;
          SurfaceFormat::copyPixels(fast.data(), source.data(), dst, src, pal, palette.data(), count);
          // The reference result: the same formats and palette, but forced through the path that
          // handles channels one by one.
          gr::PixelConverter(dst, src, pal, palette.data()).convertByChannels(slow.data(), source.data(), count);
          ASSERT_EQ(hexOf(fast), hexOf(slow)) << src.toString() << " -> " << dst.toString() << ", palette "
                                             << pal.toString() << ", " << count << " pixels";
        }
        // The palette plays no part for other sources, so one round with the first palette is
        // enough.
        if (!src.isPalette())
          break;
      }
    }
  }
}
