#ifndef GR_RENDERSTATE_H
#define GR_RENDERSTATE_H

#include <cstdint>

namespace gr {

// The 2-D render state: a plain record, copied whole. Positions are logical
// pixels with the origin at the top left.
class RenderState {
public:
  RenderState()
      : m00(1.f), m01(0.f), m10(0.f), m11(1.f), translationX(0.f), translationY(0.f), scaleX(1.f),
        scaleY(1.f), pivotX(0.f), pivotY(0.f), reserved0(0.f), reserved1(0.f), reservedFlagA(1),
        reservedModeA(1), reservedModeB(5), reservedFlagB(0), reservedModeC(0), reservedValue(0.f),
        alphaFactor(1.f), angle(0.f) {
    clipRect[0] = clipRect[1] = -32000;
    clipRect[2] = clipRect[3] = 32000;
  }

  int32_t clipRect[4]; // x0, y0, x1, y1; x1 and y1 exclusive
  // The 2 x 2 part of the transform.
  float m00;
  float m01;
  float m10;
  float m11;
  float translationX; // added to every draw origin
  float translationY;
  float scaleX; // multiplies the whole transformed position
  float scaleY;
  float pivotX; // centre of rotation, relative to each draw origin
  float pivotY;
  float reserved0;
  float reserved1;
  uint8_t reservedFlagA;
  int32_t reservedModeA;
  int32_t reservedModeB;
  uint8_t reservedFlagB;
  int32_t reservedModeC;
  float reservedValue;
  float alphaFactor; // other than 1 makes lines and rectangles blend
  float angle;       // radians; exactly 0 lets images take the unrotated path
};

} // namespace gr

#endif
