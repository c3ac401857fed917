/*
 * Turns draws from one replaceable integer source into random numbers and points in lines, boxes,
 * discs, spheres, cylinders and triangles. Where several draws are needed they are taken in
 * separate statements, since C++ leaves the order of argument evaluation open; a given source
 * sequence so yields the same point. The disk and cylinder build a basis around their axis and
 * place an annulus point in it.
 */
#include "math/random.h"

#include "math/float3x3.h"
#include "platform/Rand.h"

#include <cmath>

namespace math {

// Shared by all functions here. It must return 0 to 32767 for a draw to stay in its range.
static int (*s_source)() = platform::crtRand;

static const float TWO_PI = 6.2831855f;

// One draw in [0, 1): rand() * 2^-15.
static float draw() { return static_cast<float>(s_source()) * 0x1p-15f; }

// Null brings back the default source.
void setRandomSource(int (*source)()) { s_source = source ? source : platform::crtRand; }

float randomInRange(float a, float b) { return a + (b - a) * draw(); }

float2 randomInAnnulus2D(float a, float b) {
  float u1 = draw();
  float u2 = draw();
  // Runs from b at u1 = 0 towards a; the square crowds points near b. With a = 10, b = 2 and u1 =
  // 0.5, r is 4.
  float r = b + (a - b) * (u1 * u1);
  float theta = u2 * TWO_PI;
  return float2(r * std::cos(theta), r * std::sin(theta));
}

float2 randomInCircle2D(const float2& centre, float a, float b) {
  return centre + randomInAnnulus2D(a, b);
}

float2 randomOnLine2D(const float2& p1, const float2& p0) { return p0 + (p1 - p0) * draw(); }

float3 randomOnLine(const float3& p1, const float3& p0) { return p0 + (p1 - p0) * draw(); }

float2 randomInBox2D(const float2& max, const float2& min) {
  float u1 = draw();
  float u2 = draw();
  // The first draw goes to y and the second to x; swapping them would change the points a seeded
  // source gives.
  return float2(min.x + (max.x - min.x) * u2, min.y + (max.y - min.y) * u1);
}

float3 randomInBox(const float3& max, const float3& min) {
  float u1 = draw();
  float u2 = draw();
  float u3 = draw();
  return float3(min.x + (max.x - min.x) * u3, min.y + (max.y - min.y) * u2,
                min.z + (max.z - min.z) * u1);
}

float3 randomInSphere(float a, float b) {
  float u1 = draw();
  float u2 = draw();
  float u3 = draw();
  // A uniform height in [-1, 1) with a uniform angle spreads directions evenly over the sphere.
  float z0 = (u1 - .5f) * 2.f;
  float s = std::sqrt(1.f - z0 * z0);
  float theta = u2 * TWO_PI;
  // The cube draws points towards b more strongly than the annulus's square: a = 10, b = 2 and u3
  // = 0.5 give 3.
  float r = b + (a - b) * (u3 * u3 * u3);
  return float3(r * s * std::cos(theta), r * s * std::sin(theta), r * z0);
}

float3 randomInDisk(const float3& normal, const float3& centre, float a, float b) {
  float3x3 basis;
  // The basis needs a unit direction, so normal may have any length.
  basis.setOrthonormalBasis(normal.normalize(), float3(0.f, 1.f, 0.f));
  float2 o = randomInAnnulus2D(a, b);
  return centre + basis.column(0) * o.x + basis.column(1) * o.y;
}

float3 randomInCylinder(const float3& p1, const float3& p0, float a, float b) {
  float3 d = p1 - p0;
  float3x3 basis;
  basis.setOrthonormalBasis(d.normalize(), float3(0.f, 1.f, 0.f));
  float2 o = randomInAnnulus2D(a, b);
  // Drawn after the annulus's two draws; d keeps its full length, so t spans p0 to p1.
  float t = draw();
  return p0 + d * t + basis.column(0) * o.x + basis.column(1) * o.y;
}

float2 randomInRectangle2D(const float2& edge1, const float2& edge2, const float2& origin) {
  float u1 = draw();
  float u2 = draw();
  return origin + edge1 * u2 + edge2 * u1;
}

float3 randomInRectangle(const float3& edge1, const float3& edge2, const float3& origin) {
  float u1 = draw();
  float u2 = draw();
  return origin + edge1 * u2 + edge2 * u1;
}

// The two triangle coordinates, folded back into the triangle.
static void triangleCoordinates(float& s, float& t) {
  s = draw();
  t = draw();
  // Mirrors the far half of the parallelogram onto the triangle: 0.75 and 0.5 become 0.25 and 0.5.
  if (s + t >= 1.f) {
    s = 1.f - s;
    t = 1.f - t;
  }
}

float2 randomInTriangle2D(const float2& edgeA, const float2& origin, const float2& edgeB) {
  float s, t;
  triangleCoordinates(s, t);
  // Here s goes with edgeB, while randomInTriangle gives it to edgeA.
  return origin + edgeA * t + edgeB * s;
}

float3 randomInTriangle(const float3& edgeA, const float3& edgeB, const float3& origin) {
  float s, t;
  triangleCoordinates(s, t);
  return origin + edgeA * s + edgeB * t;
}

} // namespace math
