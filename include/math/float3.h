/*
 * Three-float value type for spatial arithmetic, with the products as free functions beside it;
 * unlike its two-component counterpart, its normalize accepts a zero vector.
 */
#ifndef MATH_FLOAT3_H
#define MATH_FLOAT3_H

namespace math {

// 3-component single-precision vector.
class float3 {
public:
  float3() : x(0.f), y(0.f), z(0.f) {}
  float3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  float3 operator+(const float3& o) const { return float3(x + o.x, y + o.y, z + o.z); }
  float3 operator-(const float3& o) const { return float3(x - o.x, y - o.y, z - o.z); }
  float3 operator-() const { return float3(-x, -y, -z); }
  float3 operator*(float s) const { return float3(x * s, y * s, z * s); }
  float3& operator+=(const float3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  float3& operator-=(const float3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  float3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  bool operator==(const float3& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const float3& o) const { return !(*this == o); }

  // Needs no square root, so it is the cheaper way to compare lengths: (1, 2, 2) gives 9 for a
  // length of 3.
  float lengthSquared() const { return x * x + y * y + z * z; }
  float length() const;
  // v * (1 / length), or the zero vector when the length is below the
  // smallest normal float.
  float3 normalize() const;

  float x;
  float y;
  float z;
};

inline float3 operator*(float s, const float3& v) { return v * s; }

inline float dot(const float3& a, const float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The order of the operands matters: x axis (1, 0, 0) by y axis (0, 1, 0) gives (0, 0, 1), and
// swapping them negates it. Parallel inputs give the zero vector, up to rounding.
inline float3 cross(const float3& a, const float3& b) {
  return float3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

} // namespace math

#endif
