#ifndef HGR_CAMERA_H
#define HGR_CAMERA_H

#include "math/float3x4.h"
#include "math/float4x4.h"

namespace hgr {

// What a visual needs to know of the viewer: the world-to-view transform
// (the viewer looks down -z with y up), the projection from view space to
// clip space and the distance of the near plane.
struct Camera {
  Camera() : front(0.1f) {
    viewTransform.setIdentity();
    projection.setIdentity();
  }

  math::float3x4 viewTransform;
  math::float4x4 projection;
  float front;
};

} // namespace hgr

#endif
