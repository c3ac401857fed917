#ifndef APP_DRAWING_CAMERA_H
#define APP_DRAWING_CAMERA_H

namespace gr {
class RenderState;
}

// The scene's camera: the top-left corner in drawing units (pixels before
// the scale, 20 per world unit) and the scale.
struct Camera {
  float topLeftX = 0.f;
  float topLeftY = 0.f;
  float worldScale = 1.f;

  // Translation (-topLeftX, -topLeftY), scale worldScale, angle 0 and no
  // rotation: a point p lands on the screen at (p - topLeft) * worldScale.
  void place(gr::RenderState& state) const;
};

#endif
