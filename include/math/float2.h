/*
 * Two-float value type for plane arithmetic: the compound operators change the vector in place and
 * return it, the others leave their operands alone and return a new value.
 */
#ifndef MATH_FLOAT2_H
#define MATH_FLOAT2_H

namespace math {

// 2-component single-precision vector.
class float2 {
public:
  float2() : x(0.f), y(0.f) {}
  float2(float x_, float y_) : x(x_), y(y_) {}

  float2 operator+(const float2& o) const { return float2(x + o.x, y + o.y); }
  float2 operator-(const float2& o) const { return float2(x - o.x, y - o.y); }
  float2 operator-() const { return float2(-x, -y); }
  float2 operator*(float s) const { return float2(x * s, y * s); }
  float2& operator+=(const float2& o) { x += o.x; y += o.y; return *this; }
  float2& operator-=(const float2& o) { x -= o.x; y -= o.y; return *this; }
  // s is a copy, so v *= v.x scales both components by the old x.
  float2& operator*=(float s) { x *= s; y *= s; return *this; }
  // Exact comparison without a tolerance: 0 equals -0, and a vector with a NaN component differs
  // even from itself.
  bool operator==(const float2& o) const { return x == o.x && y == o.y; }
  bool operator!=(const float2& o) const { return !(*this == o); }

  float x;
  float y;
};

inline float2 operator*(float s, const float2& v) { return v * s; }

inline float dot(const float2& a, const float2& b) { return a.x * b.x + a.y * b.y; }

// sqrt(x^2 + y^2).
float length(const float2& v);

// v * (1 / length(v)); v must not be the zero vector.
float2 normalize(const float2& v);

} // namespace math

#endif
