#include "gr/HalfFloat.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include <gtest/gtest.h>

using gr::floatToHalf;
using gr::halfToFloat;

namespace {

std::uint32_t bitsOf(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

float floatOf(std::uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

// The hardware conversions, compiled for F16C in these two functions only;
// call them only when the processor has it.
__attribute__((target("f16c"))) float hardwareToFloat(std::uint16_t h) { return _cvtsh_ss(h); }

__attribute__((target("f16c"))) std::uint16_t hardwareToHalf(float f) {
  return static_cast<std::uint16_t>(_cvtss_sh(f, _MM_FROUND_TO_NEAREST_INT));
}

bool isNanHalf(unsigned h) { return (h & 0x7C00) == 0x7C00 && (h & 0x3FF) != 0; }

} // namespace

TEST(HalfFloatTest, EdgeCases) {
  struct ToHalf {
    float value;
    unsigned half;
  };
  const ToHalf toHalf[] = {
      {65520.f, 0x7C00},
      {65504.f, 0x7BFF},
      {65519.99f, 0x7BFF},
      {1.f, 0x3C00},
      {0.1f, 0x2E66},
      {-2.f, 0xC000},
      {std::ldexp(1.f, -24), 0x0001},
      {std::ldexp(1.f, -25), 0x0001}, // a tie rounds away from zero
      {std::ldexp(1.f, -26), 0x0000},
      {-std::ldexp(1.f, -26), 0x8000},
      {std::ldexp(1.f, -14), 0x0400},
      {std::ldexp(1023.5f, -24), 0x0400}, // rounds up out of the denormals
      {0.f, 0x0000},
      {-0.f, 0x8000},
      {1e30f, 0x7C00},
      {-INFINITY, 0xFC00},
      {INFINITY, 0x7C00},
      {floatOf(0x7FC00000), 0x7E00},
      {floatOf(0x7F800001), 0x7C01}, // a NaN never turns into infinity
      {floatOf(0xFFFFFFFF), 0xFFFF},
      {floatOf(0x00000001), 0x0000},
  };
  for (const ToHalf& c : toHalf)
    EXPECT_EQ(floatToHalf(c.value), c.half) << std::hex << "float bits 0x" << bitsOf(c.value);

  struct ToFloat {
    unsigned half;
    std::uint32_t bits;
  };
  const ToFloat toFloat[] = {
      {0x0001, bitsOf(std::ldexp(1.f, -24))},
      {0x03FF, bitsOf(std::ldexp(1023.f, -24))},
      {0x8000, 0x80000000},
      {0xFC00, bitsOf(-INFINITY)},
      {0x7BFF, bitsOf(65504.f)},
      {0x7C01, 0x7F802000}, // the NaN keeps its mantissa, not forced quiet
      {0xFE00, 0xFFC00000},
  };
  for (const ToFloat& c : toFloat)
    EXPECT_EQ(bitsOf(halfToFloat(std::uint16_t(c.half))), c.bits) << std::hex << "half 0x" << c.half;
}

// Every half against its value computed from the fields in double
// arithmetic, and back again.
TEST(HalfFloatTest, EveryHalfConvertsExactlyAndBack) {
  for (unsigned h = 0; h < 0x10000; ++h) {
    unsigned e = h >> 10 & 31, m = h & 0x3FF;
    double sign = h & 0x8000 ? -1.0 : 1.0;
    float value = halfToFloat(std::uint16_t(h));
    if (e == 31) {
      if (m == 0) {
        EXPECT_EQ(value, float(sign * INFINITY)) << std::hex << h;
      } else {
        EXPECT_EQ(bitsOf(value), (h & 0x8000u) << 16 | 0x7F800000 | m << 13) << std::hex << h;
      }
    } else {
      double exact = e == 0 ? std::ldexp(double(m), -24) : std::ldexp(1024.0 + m, int(e) - 25);
      ASSERT_EQ(double(value), sign * exact) << std::hex << h;
      EXPECT_EQ(std::signbit(value), bool(h & 0x8000)) << std::hex << h;
    }
    EXPECT_EQ(floatToHalf(value), h) << std::hex << h;
  }
}

TEST(HalfFloatTest, MatchesTheF16cInstructions) {
  if (!__builtin_cpu_supports("f16c"))
    GTEST_SKIP() << "the processor lacks F16C";

  for (unsigned h = 0; h < 0x10000; ++h) {
    float ours = halfToFloat(std::uint16_t(h)), theirs = hardwareToFloat(std::uint16_t(h));
    if (isNanHalf(h)) {
      // The hardware quiets signalling NaNs; both stay NaNs of the same sign.
      EXPECT_TRUE(std::isnan(ours) && std::isnan(theirs)) << std::hex << h;
      EXPECT_EQ(bitsOf(ours) | 0x00400000, bitsOf(theirs)) << std::hex << h;
      continue;
    }
    ASSERT_EQ(bitsOf(ours), bitsOf(theirs)) << std::hex << h;
    ASSERT_EQ(hardwareToHalf(ours), h) << std::hex << h;
    ASSERT_EQ(floatToHalf(ours), h) << std::hex << h;
  }

  // Between each finite half and the next one up in magnitude: just below the
  // midpoint both round down, just above both round up, and at the midpoint
  // the hardware rounds to even where ours rounds away from zero.
  for (unsigned h = 0; h < 0x7C00; ++h) {
    for (unsigned sign : {0u, 0x8000u}) {
      float low = halfToFloat(std::uint16_t(h | sign));
      float high = h == 0x7BFF ? (sign ? -65536.f : 65536.f) : halfToFloat(std::uint16_t((h + 1) | sign));
      float mid = (low + high) / 2;
      ASSERT_EQ(double(mid), (double(low) + double(high)) / 2) << std::hex << h;
      float below = std::nextafter(mid, low), above = std::nextafter(mid, high);
      unsigned down = h | sign, up = (h + 1) | sign;
      EXPECT_EQ(floatToHalf(below), down) << std::hex << h;
      EXPECT_EQ(hardwareToHalf(below), down) << std::hex << h;
      EXPECT_EQ(floatToHalf(above), up) << std::hex << h;
      EXPECT_EQ(hardwareToHalf(above), up) << std::hex << h;
      EXPECT_EQ(floatToHalf(mid), up) << std::hex << h;
      EXPECT_EQ(hardwareToHalf(mid), h % 2 ? up : down) << std::hex << h;
    }
  }

  // Quiet NaNs keep their top mantissa bits on both.
  for (std::uint32_t bits : {0x7FC00000u, 0xFFC00000u, 0x7FFFE000u, 0x7FD55555u})
    EXPECT_EQ(floatToHalf(floatOf(bits)), hardwareToHalf(floatOf(bits))) << std::hex << bits;
}
