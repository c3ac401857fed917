/*
 * Computes the length of a 2D vector and its unit vector.
 */
#include "math/float2.h"

#include <cmath>

namespace math {

float length(const float2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

float2 normalize(const float2& v) { return v * (1.f / length(v)); }

} // namespace math
