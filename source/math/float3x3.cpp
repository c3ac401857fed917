/*
 * Fills and multiplies 3x3 matrices stored row by row: m[3 * i + j] is row i, column j. The
 * setters overwrite all nine elements and return the matrix itself.
 */
#include "math/float3x3.h"

#include <cmath>

namespace math {

float3x3::float3x3() {
  for (float& e : m)
    e = 0.f;
}

float3x3& float3x3::setIdentity() {
  for (int i = 0; i < 9; ++i)
    m[i] = (i % 4 == 0) ? 1.f : 0.f;
  return *this;
}

float3x3& float3x3::setRotation(const float3& axis, float angle) {
  // Unit quaternion (n sin(angle / 2), cos(angle / 2)).
  float len = axis.length();
  float3 n(axis.x / len, axis.y / len, axis.z / len);
  float s = std::sin(angle * .5f);
  float w = std::cos(angle * .5f);
  float x = n.x * s;
  float y = n.y * s;
  float z = n.z * s;
  // Laid out for column vectors: a quarter turn about z has z = w = 0.7071, so m[1] = -1 and m[3]
  // = 1, which takes x to y.
  m[0] = 1.f - 2.f * (y * y + z * z);
  m[1] = 2.f * (x * y - w * z);
  m[2] = 2.f * (x * z + w * y);
  m[3] = 2.f * (x * y + w * z);
  m[4] = 1.f - 2.f * (x * x + z * z);
  m[5] = 2.f * (y * z - w * x);
  m[6] = 2.f * (x * z - w * y);
  m[7] = 2.f * (y * z + w * x);
  m[8] = 1.f - 2.f * (x * x + y * y);
  return *this;
}

float3x3& float3x3::setOrthonormalBasis(const float3& direction, const float3& hint) {
  const float3 candidates[4] = {hint, float3(1.f, 0.f, 0.f), float3(0.f, 0.f, 1.f),
                                float3(0.f, 1.f, 0.f)};
  float3 e;
  // A candidate parallel to direction gives a zero cross product, so the next is tried. With hint
  // and direction both (0, 1, 0), the x axis gives u = (0, 0, 1).
  for (const float3& c : candidates) {
    e = cross(c, direction);
    if (e.lengthSquared() >= 1e-10f)
      break;
  }
  float len = e.length();
  float3 u(e.x / len, e.y / len, e.z / len);
  // Has unit length only if direction has; direction is also stored unscaled as the third column.
  float3 v = cross(direction, u);
  m[0] = u.x; m[1] = v.x; m[2] = direction.x;
  m[3] = u.y; m[4] = v.y; m[5] = direction.y;
  m[6] = u.z; m[7] = v.z; m[8] = direction.z;
  return *this;
}

float3x3 float3x3::operator*(const float3x3& o) const {
  float3x3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m[3 * i + j] = m[3 * i] * o.m[j] + m[3 * i + 1] * o.m[3 + j] + m[3 * i + 2] * o.m[6 + j];
  return r;
}

} // namespace math
