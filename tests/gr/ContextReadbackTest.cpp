#include "gr/gl1/GL1_Context.h"

#include "gr/RenderState.h"
#include "gr/support/RealContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gr;

namespace {

const int windowWidth = 64;
const int windowHeight = 48;

// The window's pixels, top row first, true where the red channel is lit.
std::vector<bool> litPixels() {
  const std::vector<unsigned char> rgba = grtest::readPixels(windowWidth, windowHeight);
  std::vector<bool> lit(windowWidth * windowHeight);
  for (size_t i = 0; i < lit.size(); ++i)
    lit[i] = rgba[i * 4] > 127;
  return lit;
}

// Pixels whose centre rotatePoint maps into the logical rectangle r. The
// mapping is affine, so a centre's image is the mean of the images of the
// pixel's top-left and bottom-right corners.
std::vector<bool> expectedPixels(Context& context, const Context::Rect& r) {
  std::vector<bool> lit(windowWidth * windowHeight);
  for (int y = 0; y < windowHeight; ++y)
    for (int x = 0; x < windowWidth; ++x) {
      int ax = x, ay = y, bx = x + 1, by = y + 1;
      Context::rotatePoint(ax, ay, context);
      Context::rotatePoint(bx, by, context);
      int cx2 = ax + bx, cy2 = ay + by; // twice the centre
      lit[y * windowWidth + x] =
          cx2 >= 2 * r[0] && cx2 < 2 * r[2] && cy2 >= 2 * r[1] && cy2 < 2 * r[3];
    }
  return lit;
}

std::string picture(const std::vector<bool>& lit) {
  std::string s;
  for (int y = 0; y < windowHeight; ++y) {
    for (int x = 0; x < windowWidth; ++x)
      s += lit[y * windowWidth + x] ? '#' : '.';
    s += '\n';
  }
  return s;
}

void setClip(Context& context, const Context::Rect& r) {
  for (int i = 0; i < 4; ++i)
    context.getRenderState().clipRect[i] = r[i];
}

// A rectangle that fits the logical screen in every orientation, off centre
// and not square so that every turn and mirror shows.
const Context::Rect target = {5, 7, 29, 20};

class ContextReadbackTest : public grtest::RealContextTest {
protected:
  ContextReadbackTest() : RealContextTest(windowWidth, windowHeight) {}
};

} // namespace

TEST_F(ContextReadbackTest, ClearReachesOnlyTheClipRectangle) {
  Context& context = real.context();
  for (int orientation = 0; orientation < 4; ++orientation) {
    SCOPED_TRACE(orientation);
    context.setOrientation(orientation);
    context.clear(0xFF000000, true, true, true);
    setClip(context, target);
    context.clear(0xFFFF0000, true, false, false);
    EXPECT_EQ(picture(litPixels()), picture(expectedPixels(context, target)));
    // A clear with nothing to clear changes no pixel.
    setClip(context, RenderState().clipRect);
    context.clear(0xFFFF0000, false, false, false);
    EXPECT_EQ(picture(litPixels()), picture(expectedPixels(context, target)));
    context.present();
  }
}

TEST_F(ContextReadbackTest, ProjectionTurnsClipSpaceWithTheOrientation) {
  Context& context = real.context();
  for (int orientation = 0; orientation < 4; ++orientation) {
    SCOPED_TRACE(orientation);
    context.setOrientation(orientation);
    context.clear(0xFF000000, true, true, true);
    context.setIdentityProjection();
    // The rectangle in clip space as the 2-D drawing puts it, drawn
    // straight through OpenGL with the context's projection.
    float w = float(context.getWidth()), h = float(context.getHeight());
    float x0 = target[0] * 2.f / w - 1.f, x1 = target[2] * 2.f / w - 1.f;
    float y0 = 1.f - target[1] * 2.f / h, y1 = 1.f - target[3] * 2.f / h;
    glColor4f(1.f, 1.f, 1.f, 1.f);
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, 0.001f);
    glVertex3f(x1, y0, 0.001f);
    glVertex3f(x1, y1, 0.001f);
    glVertex3f(x0, y1, 0.001f);
    glEnd();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(picture(litPixels()), picture(expectedPixels(context, target)));
  }
}
