/*
 * Converts between 32-bit floats and 16-bit half floats by moving their bit fields, with the
 * exponent bias changed by 112. Signs, infinities and NaNs carry over.
 */
#include "gr/HalfFloat.h"

#include <cstring>

namespace gr {

float halfToFloat(std::uint16_t half) {
  std::uint32_t sign = std::uint32_t(half & 0x8000) << 16;
  std::uint32_t e = (half >> 10) & 0x1F;
  std::uint32_t m = half & 0x3FF;
  std::uint32_t bits;
  if (e == 0) {
    if (m == 0) {
      bits = sign;
    } else {
      // Denormal: normalise the mantissa, lowering the exponent per shift.
      std::uint32_t k = 0;
      // Ends because m is not zero. For 0x200 one shift gives exponent 112, which is 2^-15.
      while (!(m & 0x400)) {
        m <<= 1;
        ++k;
      }
      bits = sign | (113 - k) << 23 | (m & 0x3FF) << 13;
    }
  } else if (e == 31) {
    bits = sign | 0x7F800000 | m << 13;
  } else {
    bits = sign | (e + 112) << 23 | m << 13;
  }
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

std::uint16_t floatToHalf(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::uint16_t sign = std::uint16_t(bits >> 16 & 0x8000);
  int e = int(bits >> 23 & 0xFF);
  std::uint32_t m = bits & 0x7FFFFF;
  int h = e - 112;

  if (e == 255) {
    if (m == 0)
      return sign | 0x7C00;
    std::uint32_t nan = m >> 13;
    // A NaN whose upper mantissa bits are all zero would turn into infinity, so one bit is set.
    return std::uint16_t(sign | 0x7C00 | (nan ? nan : 1));
  }
  if (h <= 0) {
    // Below 2^-25 everything rounds to a signed zero.
    if (e < 102)
      return sign;
    // A half denormal: shift in the implicit bit, round on bit 12.
    std::uint32_t t = (m | 0x800000) >> (1 - h);
    if (t & 0x1000)
      t += 0x2000;
    return std::uint16_t(sign | t >> 13);
  }
  if (m & 0x1000) {
    m += 0x2000;
    // Rounding carried out of the mantissa, so the value is the next power of two.
    if (m & 0x800000) {
      m = 0;
      ++h;
    }
  }
  // Tested after rounding, since 65520 only reaches infinity through that carry.
  if (h > 30)
    return sign | 0x7C00;
  return std::uint16_t(sign | h << 10 | m >> 13);
}

} // namespace gr
