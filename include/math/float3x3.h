#ifndef MATH_FLOAT3X3_H
#define MATH_FLOAT3X3_H

#include "math/float3.h"

namespace math {

// 3x3 single-precision matrix stored by rows (element (r, c) at m[3r + c]),
// acting on column vectors: v' = M v.
class float3x3 {
public:
  // The zero matrix.
  float3x3();

  float operator()(int r, int c) const { return m[3 * r + c]; }
  float& operator()(int r, int c) { return m[3 * r + c]; }

  float3 column(int c) const { return float3(m[c], m[3 + c], m[6 + c]); }
  float3 row(int r) const { return float3(m[3 * r], m[3 * r + 1], m[3 * r + 2]); }

  float3x3& setIdentity();

  // Counter-clockwise rotation by angle (radians) about axis (right-hand
  // rule); axis is normalised here and must not be zero.
  float3x3& setRotation(const float3& axis, float angle);

  // Columns u, v, direction: u is the unit cross product of the first of
  // hint, X, Z, Y that is not parallel to direction, v = direction x u.
  // direction is stored as given (normally unit length, never zero).
  float3x3& setOrthonormalBasis(const float3& direction, const float3& hint);

  float3x3 operator*(const float3x3& o) const;

  float m[9];
};

} // namespace math

#endif
