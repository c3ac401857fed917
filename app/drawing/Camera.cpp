/*
 * Sets the render state's translation, scale and rotation from the camera; the pivot keeps its
 * earlier value.
 */
#include "drawing/Camera.h"

#include "gr/RenderState.h"

void Camera::place(gr::RenderState& state) const {
  state.translationX = -topLeftX;
  state.translationY = -topLeftY;
  state.scaleX = state.scaleY = worldScale;
  state.angle = 0.f;
  state.m00 = state.m11 = 1.f;
  state.m01 = state.m10 = 0.f;
}
