/*
 * Checks how palette entries convert between pixel formats and what happens to ranges that do not
 * fit. Palettes are built directly, filled through setEntries and read back through getEntries,
 * mostly by way of the helper that returns the whole palette. Destination buffers are filled with
 * 7 where a test has to tell written elements from untouched ones.
 */
#include "gr/gl1/GL1_Palette.h"

#include "gr/SurfaceFormat.h"
#include "lang/Ptr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace gr;

namespace {

// Reads the whole palette as A8R8G8B8, so that expectations can be written as 0xAARRGGBB words
// whatever format the entries came in.
std::vector<uint32_t> entries(const Palette& p) {
  std::vector<uint32_t> out(p.getEntryCount());
  p.getEntries(0, out.data(), SurfaceFormat::A8R8G8B8, p.getEntryCount());
  return out;
}

} // namespace

TEST(PaletteTest, EntriesConvertInAndOut) {
  lang::Ptr<Palette> p = new GL1_Palette(4);
  EXPECT_EQ(p->getEntryCount(), 4);
  EXPECT_EQ(p->objectType(), ContextObject::OBJECT_PALETTE);
  EXPECT_EQ(entries(*p), (std::vector<uint32_t>{0, 0, 0, 0}));
  // R5G6B5 in: full red, full green; opaque because the source has no alpha.
  const uint16_t rgb565[2] = {0xF800, 0x07E0};
  // Two entries stored from entry 1 leave entries 0 and 3 at zero. The five red bits of 0xF800
  // become 0xF8 and the six green bits of 0x07E0 become 0xFC: the low bits are filled with zeros,
  // not scaled up to 0xFF.
  p->setEntries(1, rgb565, SurfaceFormat::R5G6B5, 2);
  EXPECT_EQ(entries(*p), (std::vector<uint32_t>{0, 0xFFF80000, 0xFF00FC00, 0}));
  // A8B8G8R8 out: the bytes red, green, blue, alpha.
  unsigned char bytes[8] = {};
  p->getEntries(0, bytes, SurfaceFormat::A8B8G8R8, 2);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 8),
            (std::vector<unsigned char>{0, 0, 0, 0, 0xF8, 0, 0, 0xFF}));
}

// The offset of getEntries applies to the destination, in its pixel size.
TEST(PaletteTest, GetEntriesWritesFromTheDestinationsElementFirst) {
  lang::Ptr<Palette> p = new GL1_Palette(3);
  const uint32_t colours[3] = {0xFF000001, 0xFF000002, 0xFF000003};
  p->setEntries(0, colours, SurfaceFormat::A8R8G8B8, 3);
  uint32_t out[6] = {7, 7, 7, 7, 7, 7};
  // The palette is read from entry 0 even though the offset is 2: three colours land in out[2] to
  // out[4].
  p->getEntries(2, out, SurfaceFormat::A8R8G8B8, 3);
  EXPECT_EQ(std::vector<uint32_t>(out, out + 6),
            (std::vector<uint32_t>{7, 7, 0xFF000001, 0xFF000002, 0xFF000003, 7}));
  uint16_t out16[4] = {7, 7, 7, 7};
  p->getEntries(1, out16, SurfaceFormat::A8L8, 2);
  EXPECT_EQ(std::vector<uint16_t>(out16, out16 + 4), (std::vector<uint16_t>{7, 0xFF01, 0xFF02, 7}));
}

// Ranges are cut at the palette's end; what lies outside is never touched.
TEST(PaletteTest, ConversionsStayWithinThePalette) {
  struct Case {
    int first, count;
    std::vector<uint32_t> after;
  };
  // Only the far end is cut: 5 entries from 2 store the first two source colours, while a negative
  // start stores nothing, not even the part that would fit. In the last case first + count
  // overflows an int.
  const Case cases[] = {
      {2, 5, {0, 0, 0xFF000001, 0xFF000002}},
      {3, 1, {0, 0, 0, 0xFF000001}},
      {4, 1, {0, 0, 0, 0}},
      {-1, 3, {0, 0, 0, 0}},
      {0, -2, {0, 0, 0, 0}},
      {2147483647, 2147483647, {0, 0, 0, 0}},
  };
  const uint32_t source[8] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004,
                              0xFF000005, 0xFF000006, 0xFF000007, 0xFF000008};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " " << c.count);
    lang::Ptr<Palette> p = new GL1_Palette(4);
    p->setEntries(c.first, source, SurfaceFormat::A8R8G8B8, c.count);
    EXPECT_EQ(entries(*p), c.after);
  }
  lang::Ptr<Palette> p = new GL1_Palette(2);
  p->setEntries(0, source, SurfaceFormat::A8R8G8B8, 2);
  uint32_t out[4] = {7, 7, 7, 7};
  p->getEntries(0, out, SurfaceFormat::A8R8G8B8, 4);
  EXPECT_EQ(std::vector<uint32_t>(out, out + 4), (std::vector<uint32_t>{0xFF000001, 0xFF000002, 7, 7}));
  // A negative offset writes nothing, so out[0] keeps the value of the call before.
  p->getEntries(-1, out, SurfaceFormat::A8R8G8B8, 1);
  EXPECT_EQ(out[0], 0xFF000001u);
  // A negative size gives an empty palette, on which both calls do nothing.
  lang::Ptr<Palette> empty = new GL1_Palette(-3);
  EXPECT_EQ(empty->getEntryCount(), 0);
  empty->setEntries(0, source, SurfaceFormat::A8R8G8B8, 1);
  empty->getEntries(0, out, SurfaceFormat::A8R8G8B8, 1);
  EXPECT_EQ(out[0], 0xFF000001u);
}
