/*
 * Maps a point in place to the context's orientation: at 320 by 480, case 1 turns (10, 20) into
 * (20, 470).
 */
#include "gr/Context.h"

namespace gr {

void Context::rotatePoint(int& x, int& y, Context& context) {
  int w = context.getWidth();
  int h = context.getHeight();
  // Needed because x is overwritten before y is computed.
  int x0 = x;
  switch (context.getOrientation()) {
  case 1:
    x = y;
    y = h - x0;
    break;
  case 2:
    x = w - x;
    y = h - y;
    break;
  case 3:
    x = w - y;
    y = x0;
    break;
  default:
    break;
  }
}

} // namespace gr
