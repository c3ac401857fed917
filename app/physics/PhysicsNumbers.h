#ifndef APP_PHYSICS_PHYSICSNUMBERS_H
#define APP_PHYSICS_PHYSICSNUMBERS_H

#include "lang/String.h"

// The numbers that the physics world takes from the scripts and the level
// files. Box2D computes in 32-bit floats and is tuned for bodies of about 0.1
// to 10 units: one NaN or infinity spreads through every contact, and huge
// values overflow masses, inertias and impulses or round positions by more
// than the contact tolerance. Every number bound for the world is checked
// here first, against the range of its kind.
enum PhysicsRange {
  PHYSICS_ANY,     // positions, angles, velocities, impulses, forces: -LIMIT .. LIMIT
  PHYSICS_SIZE,    // widths, heights, radii: MIN_SIZE .. LIMIT
  PHYSICS_AMOUNT,  // friction, restitution, the translation limit: 0 .. LIMIT
  PHYSICS_DENSITY, // 0 (a static body), or MIN_DENSITY .. LIMIT
};

// 10,000 units: some two hundred screens (a screen is about 50 units, a
// level some tens) and far inside what 32-bit floats carry through Box2D's
// products (a 10,000-unit body of density 10,000 has an inertia near 1e20);
// at that distance from the origin floats still resolve 0.001, a fiftieth
// of the contact tolerance.
constexpr float PHYSICS_LIMIT = 10000.f;
// Half the contact tolerance, the distance below which polygon vertices
// coincide: a box's sides and a circle's radius are no shorter.
constexpr float PHYSICS_MIN_SIZE = 0.025f;
// The smallest density of a dynamic body, 1 / LIMIT: the lightest body (some
// 6e-8 at the smallest size) keeps an inverse mass that impulses within the
// limits turn into finite speeds; tiny densities make it infinite.
constexpr float PHYSICS_MIN_DENSITY = 1.f / PHYSICS_LIMIT;

// Returns when value is finite and in its range; otherwise throws
// lang::Exception "{function}: the {what} of \"{name}\" is {value}; it must
// be {range}" (without the name when it is empty).
void checkPhysicsNumber(const char* function, const lang::String& name, const char* what,
                        double value, PhysicsRange range = PHYSICS_ANY);

#endif
