#ifndef MATH_FLOAT3X4_H
#define MATH_FLOAT3X4_H

namespace math {

// 3x4 single-precision matrix stored by rows (element (r, c) at m[4r + c]):
// a 3x3 linear part and a translation in column 3, acting on column vectors.
class float3x4 {
public:
  // The zero matrix.
  float3x4() {
    for (float& e : m)
      e = 0.f;
  }

  float operator()(int r, int c) const { return m[4 * r + c]; }
  float& operator()(int r, int c) { return m[4 * r + c]; }

  // Rows (1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0).
  float3x4& setIdentity() {
    for (int i = 0; i < 12; ++i)
      m[i] = (i % 5 == 0) ? 1.f : 0.f;
    return *this;
  }

  float m[12];
};

} // namespace math

#endif
