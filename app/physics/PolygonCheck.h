#ifndef APP_PHYSICS_POLYGONCHECK_H
#define APP_PHYSICS_POLYGONCHECK_H

#include "lang/String.h"
#include "math/float2.h"

// Returns when the vertices, in their order, outline a convex polygon that
// the physics engine keeps as given: 3 to 8 of them, no two closer than half
// the linear slop, turning one way (either way) exactly once, with an area.
// Collinear vertices on an edge pass (the engine drops them). Otherwise
// throws lang::Exception "createPolygon: ..." naming the object.
void checkPolygon(const lang::String& name, const math::float2* vertices, int count);

#endif
