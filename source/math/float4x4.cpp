/*
 * Builds 4x4 matrices stored row by row, multiplies them and applies them to column vectors.
 */
#include "math/float4x4.h"

#include <cmath>

namespace math {

float4x4::float4x4() {
  for (float& e : m)
    e = 0.f;
}

float4x4& float4x4::setIdentity() {
  for (int i = 0; i < 16; ++i)
    m[i] = (i % 5 == 0) ? 1.f : 0.f;
  return *this;
}

float4x4& float4x4::setPerspectiveProjection(float fov, float near, float far, float aspect) {
  for (float& e : m)
    e = 0.f;
  float sx = std::fabs(1.f / std::tan(fov * .5f));
  float twoNear = 2.f * near;
  m[0] = sx;
  // Reduces to sx * aspect, so fov is the angle across x and aspect scales y.
  m[5] = twoNear / ((twoNear / sx) / aspect);
  // Depth after the divide by w, which m[14] makes equal to z, runs from 0 at near to 1 at far:
  // with 1 and 101, z = 101 gives (102.01 - 1.01) / 101 = 1.
  m[10] = far / (far - near);
  m[11] = -near * m[10];
  m[14] = 1.f;
  return *this;
}

float4x4 float4x4::operator*(const float4x4& o) const {
  float4x4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[4 * i + j] = m[4 * i] * o.m[j] + m[4 * i + 1] * o.m[4 + j] +
                       m[4 * i + 2] * o.m[8 + j] + m[4 * i + 3] * o.m[12 + j];
  return r;
}

float4 float4x4::transform(const float4& v) const {
  return float4(m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w,
                m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
                m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w,
                m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w);
}

} // namespace math
