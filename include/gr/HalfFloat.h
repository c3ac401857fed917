#ifndef GR_HALFFLOAT_H
#define GR_HALFFLOAT_H

#include <cstdint>

namespace gr {

// IEEE 754 binary16 value (1 sign, 5 exponent, 10 mantissa bits) to float;
// exact for every half, denormals, infinities and NaNs included (a NaN keeps
// its mantissa bits, shifted into place).
float halfToFloat(std::uint16_t half);

// Float to half, rounding half up on the dropped bits (a tie rounds away from
// zero); too large gives infinity, below 2^-25 gives a signed zero; a NaN
// keeps the top ten mantissa bits (at least 1).
std::uint16_t floatToHalf(float value);

} // namespace gr

#endif
