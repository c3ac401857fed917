/*
 * Adds, subtracts, scales and compares four floats component by component, w like the rest,
 * returning new values and leaving the operands unchanged.
 */
#ifndef MATH_FLOAT4_H
#define MATH_FLOAT4_H

namespace math {

// 4-component single-precision vector.
class float4 {
public:
  float4() : x(0.f), y(0.f), z(0.f), w(0.f) {}
  float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  float4 operator+(const float4& o) const { return float4(x + o.x, y + o.y, z + o.z, w + o.w); }
  // Two points with w = 1 give a difference with w = 0.
  float4 operator-(const float4& o) const { return float4(x - o.x, y - o.y, z - o.z, w - o.w); }
  float4 operator*(float s) const { return float4(x * s, y * s, z * s, w * s); }
  // Exact, without tolerance: 0 equals -0, and a vector holding a NaN differs even from itself.
  bool operator==(const float4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  bool operator!=(const float4& o) const { return !(*this == o); }

  float x;
  float y;
  float z;
  float w;
};

} // namespace math

#endif
