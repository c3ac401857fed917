#ifndef MATH_RANDOM_H
#define MATH_RANDOM_H

#include "math/float2.h"
#include "math/float3.h"

namespace math {

// Random points for particle emission. Each draw is u = rand() / 32768 from
// the run-time generator (platform::crtRand) that the scripts' math.random
// shares; the draw order of every sampler is fixed, so a seeded sequence
// reproduces the same points. u1, u2, u3 below are a call's draws in order.

// a + (b - a) u1.
float randomInRange(float a, float b);

// Radius b + (a - b) u1^2 (not area-uniform: favours b), angle 2 pi u2.
float2 randomInAnnulus2D(float a, float b);

// centre + randomInAnnulus2D(a, b).
float2 randomInCircle2D(const float2& centre, float a, float b);

// p0 + (p1 - p0) u1.
float2 randomOnLine2D(const float2& p1, const float2& p0);
float3 randomOnLine(const float3& p1, const float3& p0);

// Each coordinate min + (max - min) u; the first draw goes to the last
// coordinate (y in 2-D, z in 3-D).
float2 randomInBox2D(const float2& max, const float2& min);
float3 randomInBox(const float3& max, const float3& min);

// Shell between radii b and a about the origin: z0 = 2 u1 - 1, angle
// 2 pi u2, radius b + (a - b) u3^3.
float3 randomInSphere(float a, float b);

// centre + an annulus (a, b) in the plane through centre across normal.
float3 randomInDisk(const float3& normal, const float3& centre, float a, float b);

// An annulus (a, b) across the axis p0 -> p1 (draws 1, 2), moved along the
// axis by u3.
float3 randomInCylinder(const float3& p1, const float3& p0, float a, float b);

// Parallelogram: origin + edge1 u2 + edge2 u1.
float2 randomInRectangle2D(const float2& edge1, const float2& edge2, const float2& origin);
float3 randomInRectangle(const float3& edge1, const float3& edge2, const float3& origin);

// s = u1, t = u2, both replaced by 1 - s, 1 - t when s + t >= 1.
// 2-D: origin + edgeA t + edgeB s; 3-D: origin + edgeA s + edgeB t.
float2 randomInTriangle2D(const float2& edgeA, const float2& origin, const float2& edgeB);
float3 randomInTriangle(const float3& edgeA, const float3& edgeB, const float3& origin);

// Test seam: while set, the samplers draw from source instead of
// platform::crtRand; null restores platform::crtRand.
void setRandomSource(int (*source)());

} // namespace math

#endif
