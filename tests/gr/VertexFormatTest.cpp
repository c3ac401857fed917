/*
 * Checks how a vertex format keeps one data format per component, adds up element sizes, compares,
 * names its values and moves elements between floats and packed bytes. Several tests walk tables
 * whose rows spell out the expected result, so a change in enumerator order or encoding shows as a
 * mismatch. Small helpers build a format from a component list and turn result bytes into hex
 * text. Where bytes between or after elements matter, the destination is filled beforehand so that
 * a stray write is visible. The tests share no state, and the expected multi-byte values are
 * little-endian.
 */
#include "gr/VertexFormat.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using gr::VertexFormat;

namespace {

struct Component {
  VertexFormat::DataType type;
  VertexFormat::DataFormat format;
};

// Both alignments default to 1, which adds no padding, so a caller that leaves them out gets tight
// sizes.
VertexFormat makeFormat(const std::vector<Component>& components, int vertexAlign = 1,
                        int componentAlign = 1) {
  VertexFormat f;
  for (const Component& c : components)
    f.setDataFormat(c.type, c.format);
  f.setVertexAlignment(vertexAlign);
  f.setComponentAlignment(componentAlign);
  return f;
}

// Two digits per byte, high half first, in memory order: the 16-bit value 0x1170 stored
// little-endian reads "7011". The bytes are unsigned so that p[i] >> 4 stays within 0 to 15 for
// values from 0x80 up.
std::string hexOf(const unsigned char* p, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += kDigits[p[i] >> 4];
    s += kDigits[p[i] & 15];
  }
  return s;
}

} // namespace

TEST(VertexFormatTest, VertexSizeRoundsElementsAndVertex) {
  struct Case {
    std::vector<Component> components;
    // size covers the whole vertex: each element is rounded up to componentAlign and added, then
    // the sum is rounded up to vertexAlign. V3_16 plus S_8 with 16/2 gives 6 + 2 = 8, then 16.
    // Without components the size is 0 whatever the alignments.
    int vertexAlign, componentAlign, size;
  };
  const Case cases[] = {
      {{}, 1, 1, 0},
      {{}, 16, 4, 0},
      {{{VertexFormat::DT_POSITION, VertexFormat::DF_V3_32},
        {VertexFormat::DT_TEX0, VertexFormat::DF_V2_32},
        {VertexFormat::DT_DIFFUSE, VertexFormat::DF_V4_8}},
       1, 1, 24},
      {{{VertexFormat::DT_POSITION, VertexFormat::DF_V3_8}}, 1, 1, 3},
      {{{VertexFormat::DT_POSITION, VertexFormat::DF_V3_8}}, 4, 1, 4},
      {{{VertexFormat::DT_POSITION, VertexFormat::DF_V3_8}}, 1, 4, 4},
      {{{VertexFormat::DT_POSITION, VertexFormat::DF_V3_8}, {VertexFormat::DT_TEX0, VertexFormat::DF_V2_8}},
       1, 4, 8},
      // 3 + 2 tight, rounded once for the whole vertex.
      {{{VertexFormat::DT_POSITION, VertexFormat::DF_V3_8}, {VertexFormat::DT_TEX0, VertexFormat::DF_V2_8}},
       4, 1, 8},
      {{{VertexFormat::DT_POSITION, VertexFormat::DF_V3_16}, {VertexFormat::DT_TANGENT, VertexFormat::DF_S_8}},
       16, 2, 16},
      {{{VertexFormat::DT_NORMAL, VertexFormat::DF_V4_5}, {VertexFormat::DT_SPECULAR, VertexFormat::DF_V3_16F},
        {VertexFormat::DT_BONEWEIGHTS, VertexFormat::DF_V4_32}},
       1, 4, 4 + 8 + 16},
  };
  for (const Case& c : cases) {
    VertexFormat f = makeFormat(c.components, c.vertexAlign, c.componentAlign);
    EXPECT_EQ(f.vertexSize(), c.size) << c.components.size() << " components, alignments "
                                      << c.vertexAlign << "/" << c.componentAlign;
  }
}

TEST(VertexFormatTest, DataSizes) {
  // Indexed by the DataFormat number, so the order has to follow the enum. A new format needs an
  // entry here, or the loop up to DF_SIZE reads past the end.
  const int sizes[] = {0, 4, 2, 1, 8, 4, 2, 12, 6, 3, 16, 8, 4, 2, 4, 6, 8};
  for (int f = 0; f < VertexFormat::DF_SIZE; ++f) {
    EXPECT_EQ(VertexFormat::getDataSize(VertexFormat::DataFormat(f), 1), sizes[f]) << f;
    // Integer division rounds up to a multiple of 4: a 6-byte V3_16 gives (6 + 3) / 4 * 4 = 8, and
    // NONE stays 0.
    EXPECT_EQ(VertexFormat::getDataSize(VertexFormat::DataFormat(f), 4), (sizes[f] + 3) / 4 * 4) << f;
  }
  // 17 is the first number after the last format. Numbers outside the list have size 0, negative
  // ones too.
  for (int f : {17, 18, 255, -1})
    EXPECT_EQ(VertexFormat::getDataSize(VertexFormat::DataFormat(f), 4), 0) << f;
}

// Each component owns one half of a byte: writing any format into one must
// leave its neighbours alone, and only the low four bits are kept.
TEST(VertexFormatTest, ComponentsKeepTheirOwnFourBits) {
  for (int c = 0; c < VertexFormat::DT_SIZE; ++c) {
    for (int v = 0; v < 16; ++v) {
      VertexFormat f;
      // Fills the components with different non-zero values, 15 for component 0 down to 4 for
      // component 11, so a write that spills over or lands in the wrong place changes a value
      // checked below.
      for (int o = 0; o < VertexFormat::DT_SIZE; ++o)
        f.setDataFormat(VertexFormat::DataType(o), VertexFormat::DataFormat(15 - (o % 15)));
      // Overwrites a value that is already set; v = 0 shows that the old bits are cleared and not
      // merely combined with the new ones.
      f.setDataFormat(VertexFormat::DataType(c), VertexFormat::DataFormat(v));
      for (int o = 0; o < VertexFormat::DT_SIZE; ++o) {
        int expected = o == c ? v : 15 - (o % 15);
        EXPECT_EQ(f.getDataFormat(VertexFormat::DataType(o)), expected) << "set " << c << " to " << v;
      }
    }
  }
  VertexFormat f;
  // V4_16F is number 16, one more than four bits can hold. Its low four bits are 0, so it reads
  // back as NONE.
  f.setDataFormat(VertexFormat::DT_TEX1, VertexFormat::DF_V4_16F);
  EXPECT_EQ(f.getDataFormat(VertexFormat::DT_TEX1), VertexFormat::DF_NONE);
  // 12 and -1 lie just outside the component range. Writes to them are dropped, which the
  // comparison with an empty format shows.
  f.setDataFormat(VertexFormat::DataType(12), VertexFormat::DF_V4_32);
  f.setDataFormat(VertexFormat::DataType(-1), VertexFormat::DF_V4_32);
  EXPECT_EQ(f, VertexFormat());
  EXPECT_EQ(f.getDataFormat(VertexFormat::DataType(12)), VertexFormat::DF_NONE);
}

TEST(VertexFormatTest, AddTextureCoordinatesFillsTheFirstFreeLayer) {
  struct Case {
    std::vector<VertexFormat::DataType> present;
    // Layers are tried in order from DT_TEX0, so a gap is filled before a later layer: with 0, 1
    // and 3 present, 2 is next.
    int filled; // -1: nothing changes
  };
  const Case cases[] = {
      {{}, VertexFormat::DT_TEX0},
      {{VertexFormat::DT_TEX0, VertexFormat::DT_TEX1}, VertexFormat::DT_TEX2},
      {{VertexFormat::DT_TEX1, VertexFormat::DT_TEX2}, VertexFormat::DT_TEX0},
      {{VertexFormat::DT_TEX0, VertexFormat::DT_TEX1, VertexFormat::DT_TEX3}, VertexFormat::DT_TEX2},
      {{VertexFormat::DT_TEX0, VertexFormat::DT_TEX1, VertexFormat::DT_TEX2, VertexFormat::DT_TEX3}, -1},
  };
  for (const Case& c : cases) {
    VertexFormat f;
    // Layers already present hold V2_32 and the added one V2_16, so overwriting an occupied layer
    // would be noticed.
    for (VertexFormat::DataType t : c.present)
      f.setDataFormat(t, VertexFormat::DF_V2_32);
    VertexFormat before = f;
    f.addTextureCoordinates(VertexFormat::DF_V2_16);
    VertexFormat expected = before;
    if (c.filled >= 0)
      expected.setDataFormat(VertexFormat::DataType(c.filled), VertexFormat::DF_V2_16);
    EXPECT_EQ(f, expected) << "filled " << c.filled;
    // Compares component by component as well, so the result does not rest on operator== alone.
    for (int o = 0; o < VertexFormat::DT_SIZE; ++o)
      EXPECT_EQ(f.getDataFormat(VertexFormat::DataType(o)),
                expected.getDataFormat(VertexFormat::DataType(o)));
  }
}

TEST(VertexFormatTest, EqualityIgnoresAlignments) {
  VertexFormat a = makeFormat({{VertexFormat::DT_POSITION, VertexFormat::DF_V3_32}}, 1, 1);
  VertexFormat b = makeFormat({{VertexFormat::DT_POSITION, VertexFormat::DF_V3_32}}, 16, 4);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  for (int c = 0; c < VertexFormat::DT_SIZE; ++c) {
    VertexFormat d = a;
    // Component 0 is the position, V3_32 in a, and becomes V3_16; the others are unset in a and
    // become S_8. Either way a single component differs, and that must be enough.
    d.setDataFormat(VertexFormat::DataType(c), c == 0 ? VertexFormat::DF_V3_16 : VertexFormat::DF_S_8);
    EXPECT_FALSE(a == d) << c;
  }
  VertexFormat d;
  EXPECT_EQ(d.getVertexAlignment(), 1);
  EXPECT_EQ(d.getComponentAlignment(), 1);
}

TEST(VertexFormatTest, Names) {
  // The index in each list is the enumerator's number, so reordering an enum means reordering its
  // names here. Component names keep their DT_ prefix, format names go without DF_.
  const char* const components[] = {"DT_POSITION", "DT_POSITIONT", "DT_BONEWEIGHTS", "DT_BONEINDICES",
                                    "DT_NORMAL",   "DT_DIFFUSE",   "DT_SPECULAR",    "DT_TEX0",
                                    "DT_TEX1",     "DT_TEX2",      "DT_TEX3",        "DT_TANGENT"};
  const char* const formats[] = {"NONE",  "S_32",  "S_16",  "S_8",  "V2_32",  "V2_16",
                                 "V2_8",  "V3_32", "V3_16", "V3_8", "V4_32",  "V4_16",
                                 "V4_8",  "V4_5",  "V2_16F", "V3_16F", "V4_16F"};
  for (int c = 0; c < VertexFormat::DT_SIZE; ++c)
    EXPECT_STREQ(VertexFormat::toString(VertexFormat::DataType(c)), components[c]);
  for (int f = 0; f < VertexFormat::DF_SIZE; ++f)
    EXPECT_STREQ(VertexFormat::toString(VertexFormat::DataFormat(f)), formats[f]);
  // A number past the list gives an empty string and not null; EXPECT_STREQ tells the two apart.
  EXPECT_STREQ(VertexFormat::toString(VertexFormat::DataType(12)), "");
  EXPECT_STREQ(VertexFormat::toString(VertexFormat::DataFormat(17)), "");
}

// One element each way: the bytes that pack stores, and the floats that unpack
// gives back from those bytes.
TEST(VertexFormatTest, PackAndUnpackElements) {
  const float inf = INFINITY, nan = NAN;
  struct Case {
    VertexFormat::DataFormat format;
    // Holds four floats even for narrower formats; the surplus must not reach the bytes. In out,
    // values that a format lacks are 0, w included.
    float in[4];
    // Integer formats truncate toward zero and wrap instead of clamping: 70000 is 0x11170, so 16
    // bits keep 0x1170, which is 4464. The 8-bit and 16-bit ones unpack as signed, so 255 comes
    // back as -1, while the five-bit fields of V4_5 unpack as unsigned and turn -1 into 31.
    const char* bytes;
    float out[4];
  };
  const Case cases[] = {
      {VertexFormat::DF_V4_8, {255.f, 256.f, -1.f, 127.9f}, "ff00ff7f", {-1.f, 0.f, -1.f, 127.f}},
      {VertexFormat::DF_V4_8, {-128.f, -129.f, 1e20f, nan}, "807f0000", {-128.f, 127.f, 0.f, 0.f}},
      {VertexFormat::DF_S_16, {-0.7f, 5.f, 5.f, 5.f}, "0000", {0.f, 0.f, 0.f, 0.f}},
      {VertexFormat::DF_S_16, {-1.f, 0.f, 0.f, 0.f}, "ffff", {-1.f, 0.f, 0.f, 0.f}},
      {VertexFormat::DF_V2_16, {70000.f, -32768.f, 9.f, 9.f}, "70110080", {4464.f, -32768.f, 0.f, 0.f}},
      {VertexFormat::DF_V3_16, {1.f, 2.f, 3.f, 4.f}, "010002000300", {1.f, 2.f, 3.f, 0.f}},
      {VertexFormat::DF_V4_16, {-inf, inf, 65535.f, -32769.f}, "00000000ffffff7f", {0.f, 0.f, -1.f, 32767.f}},
      {VertexFormat::DF_S_8, {3.99f, 1.f, 1.f, 1.f}, "03", {3.f, 0.f, 0.f, 0.f}},
      {VertexFormat::DF_V2_8, {-3.99f, 300.f, 1.f, 1.f}, "fd2c", {-3.f, 44.f, 0.f, 0.f}},
      {VertexFormat::DF_V3_8, {1.f, 2.f, 3.f, 4.f}, "010203", {1.f, 2.f, 3.f, 0.f}},
      {VertexFormat::DF_S_32, {1.5f, 2.f, 3.f, 4.f}, "0000c03f", {1.5f, 0.f, 0.f, 0.f}},
      {VertexFormat::DF_V2_32, {1.f, -2.f, 3.f, 4.f}, "0000803f000000c0", {1.f, -2.f, 0.f, 0.f}},
      {VertexFormat::DF_V3_32, {1.f, 2.f, 3.f, 4.f}, "0000803f0000004000004040", {1.f, 2.f, 3.f, 0.f}},
      {VertexFormat::DF_V4_32, {1.f, 2.f, 3.f, 4.f}, "0000803f000000400000404000008040", {1.f, 2.f, 3.f, 4.f}},
      // x, y, z in five bits each, w in bit 15 when it truncates to non-zero.
      {VertexFormat::DF_V4_5, {31.f, 1.f, 33.f, 1.f}, "3f84", {31.f, 1.f, 1.f, 1.f}},
      {VertexFormat::DF_V4_5, {-1.f, 0.f, 16.9f, 0.99f}, "1f40", {31.f, 0.f, 16.f, 0.f}},
      {VertexFormat::DF_V4_5, {0.f, 0.f, 0.f, -2.f}, "0080", {0.f, 0.f, 0.f, 1.f}},
      {VertexFormat::DF_V2_16F, {1.f, -2.f, 3.f, 4.f}, "003c00c0", {1.f, -2.f, 0.f, 0.f}},
      {VertexFormat::DF_V3_16F, {0.5f, 65504.f, 1e6f, 4.f}, "0038ff7b007c", {0.5f, 65504.f, inf, 0.f}},
      {VertexFormat::DF_V4_16F, {1.f, 2.f, 3.f, -0.f}, "003c004000420080", {1.f, 2.f, 3.f, -0.f}},
  };
  for (const Case& c : cases) {
    // 16 bytes fit the largest element, V4_32.
    unsigned char element[16];
    std::memset(element, 0xAB, sizeof element);
    VertexFormat::pack(c.format, c.in, element);
    int size = VertexFormat::getDataSize(c.format, 1);
    EXPECT_EQ(hexOf(element, size_t(size)), c.bytes) << VertexFormat::toString(c.format);
    for (int i = size; i < 16; ++i)
      EXPECT_EQ(element[i], 0xAB) << VertexFormat::toString(c.format) << " wrote past its element";
    // Starts from 9 so that a value unpack fails to write is caught.
    float out[4] = {9.f, 9.f, 9.f, 9.f};
    VertexFormat::unpack(c.format, element, out);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(out[i], c.out[i]) << VertexFormat::toString(c.format) << " value " << i;
      // 0.f equals -0.f, so the check above cannot see a wrong sign: -0.7 packed as S_16 must
      // return plain 0, while V4_16F keeps -0.
      EXPECT_EQ(std::signbit(out[i]), std::signbit(c.out[i])) << VertexFormat::toString(c.format);
    }
  }
  float out[4] = {9.f, 9.f, 9.f, 9.f};
  unsigned char none[4] = {1, 2, 3, 4};
  // NONE has no bytes, yet unpack still sets all four floats to 0. pack then gets those zeros and
  // must leave 01020304 as it is.
  VertexFormat::unpack(VertexFormat::DF_NONE, none, out);
  VertexFormat::pack(VertexFormat::DF_NONE, out, none);
  EXPECT_EQ(hexOf(none, 4), "01020304");
  for (float v : out)
    EXPECT_EQ(v, 0.f);
}

TEST(VertexFormatTest, ConvertBetweenFormatsWithStrides) {
  // Three V3_32 positions interleaved with a 4-byte tag, into V4_8 with a
  // 6-byte stride: the bytes between the elements stay.
  struct Source {
    float xyz[3];
    unsigned char tag[4];
  };
  const Source src[3] = {{{1.f, 2.f, 3.f}, {}}, {{-1.f, 255.f, 256.f}, {}}, {{0.5f, -0.5f, 127.f}, {}}};
  unsigned char dst[18];
  std::memset(dst, 0xEE, sizeof dst);
  // The stride and format of the destination come before those of the source. V3_32 has no w, so
  // the fourth byte of each V4_8 element is 0: 1, 2, 3 becomes 01020300, followed by two untouched
  // ee bytes.
  VertexFormat::convert(dst, 3, src, 6, VertexFormat::DF_V4_8, int(sizeof(Source)), VertexFormat::DF_V3_32);
  EXPECT_EQ(hexOf(dst, sizeof dst), "01020300eeee" "ffff0000eeee" "00007f00eeee");

  // Different formats through halves and back.
  const float values[4] = {0.1f, 1.f, -2.f, 65520.f};
  unsigned char halves[8];
  // 65520 lies halfway between 65504, the largest finite half, and 65536; it rounds to infinity,
  // 0x7C00.
  VertexFormat::convert(halves, 1, values, 8, VertexFormat::DF_V4_16F, 16, VertexFormat::DF_V4_32);
  EXPECT_EQ(hexOf(halves, 8), "662e003c00c0007c");
}

TEST(VertexFormatTest, ConvertCopiesEqualFormatsAsBytes) {
  unsigned char src[24];
  for (int i = 0; i < 24; ++i)
    src[i] = static_cast<unsigned char>(i + 1);

  // Tight: one block.
  unsigned char dst[24];
  std::memset(dst, 0, sizeof dst);
  VertexFormat::convert(dst, 4, src, 6, VertexFormat::DF_V3_16F, 6, VertexFormat::DF_V3_16F);
  EXPECT_EQ(hexOf(dst, 24), hexOf(src, 24));

  // Strided: only the element bytes move, NaN halves included unchanged.
  std::memset(dst, 0, sizeof dst);
  // Together the two bytes form 0x7D01, with all exponent bits set and the top mantissa bit clear.
  // Quieting would set that bit and turn 7d into 7f.
  src[0] = 0x01;
  src[1] = 0x7D; // a signalling NaN half must not be quieted by a round trip
  // Elements of 4 bytes are taken every 6 bytes and placed every 8, so source bytes 5, 6, 11 and
  // 12 are skipped and four zeros stay after each element.
  VertexFormat::convert(dst, 3, src, 8, VertexFormat::DF_V2_16F, 6, VertexFormat::DF_V2_16F);
  EXPECT_EQ(hexOf(dst, 24), "017d0304000000000708090a000000000d0e0f1000000000");

  // Nothing for NONE and for numbers beyond the list.
  std::memset(dst, 0x55, sizeof dst);
  VertexFormat::convert(dst, 4, src, 4, VertexFormat::DF_NONE, 4, VertexFormat::DF_NONE);
  VertexFormat::convert(dst, 4, src, 4, VertexFormat::DataFormat(17), 4, VertexFormat::DataFormat(17));
  // A count of 0 writes nothing either, here with two different formats.
  VertexFormat::convert(dst, 0, src, 4, VertexFormat::DF_V4_8, 4, VertexFormat::DF_V4_32);
  for (unsigned char b : dst)
    EXPECT_EQ(b, 0x55);
}
