#ifndef MATH_FLOAT4X4_H
#define MATH_FLOAT4X4_H

#include "math/float4.h"

namespace math {

// 4x4 single-precision matrix stored by rows (element (r, c) at m[4r + c]),
// acting on column vectors: v' = M v, so the translation is column 3.
class float4x4 {
public:
  // The zero matrix.
  float4x4();

  float operator()(int r, int c) const { return m[4 * r + c]; }
  float& operator()(int r, int c) { return m[4 * r + c]; }

  float4x4& setIdentity();

  // Maps view-space depth near to 0 and far to 1 after the division by
  // w = z. fov (radians) sets the x scale |1 / tan(fov / 2)|; the y scale is
  // that times aspect.
  float4x4& setPerspectiveProjection(float fov, float near, float far, float aspect);

  float4x4 operator*(const float4x4& o) const;
  float4 transform(const float4& v) const;

  float m[16];
};

} // namespace math

#endif
