/*
 * Computes the length of a 3D vector and its unit vector.
 */
#include "math/float3.h"

#include <cmath>

namespace math {

// Smallest normal float.
static const float MIN_LENGTH = 1.1754944e-38f;

float float3::length() const { return std::sqrt(lengthSquared()); }

float3 float3::normalize() const {
  float len = length();
  // Anything shorter, the zero vector included, gives float3() instead of a division by zero.
  if (len >= MIN_LENGTH)
    return *this * (1.f / len);
  return float3();
}

} // namespace math
