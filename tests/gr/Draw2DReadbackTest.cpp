#include "gr/gl1/GL1_Context.h"

#include "gr/Image.h"
#include "gr/RenderState.h"
#include "gr/SurfaceFormat.h"
#include "gr/support/RealContext.h"
#include "lang/Ptr.h"
#include "support/Shell.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace gr;

namespace {

const int W = 800;
const int H = 600;


// w x h RGB pixels, top row first, as a binary PPM.
std::string ppm(const std::vector<unsigned char>& rgb, int w, int h) {
  return "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" +
         std::string(rgb.begin(), rgb.end());
}

// Draws on an 800 x 600 window and compares what OpenGL made with what
// ImageMagick draws from the same description.
class Draw2DReadbackTest : public grtest::RealContextTest {
protected:
  Draw2DReadbackTest() : RealContextTest(W, H) {}
  void prepare() override { context().clear(0xFF000000, true, true, true); }

  // The number of pixels that differ by more than fuzz between the back
  // buffer and the image that convert arguments make (the arguments end
  // before the output file).
  long differingPixels(const std::string& convertArguments, const std::string& fuzz = "0") {
    context().flushBatch();
    folder.write("actual.ppm", ppm(grtest::readPixels(W, H, GL_RGB), W, H));
    int status = 0;
    std::string out = support::shellOutput(
        "cd " + folder.path() + " && convert " + convertArguments + " expected.ppm", &status);
    EXPECT_EQ(status, 0) << out;
    out = support::shellOutput("compare -metric AE -fuzz " + fuzz + " " + folder / "actual.ppm" +
                                   " " + folder / "expected.ppm" + " " + folder / "diff.png",
                               &status);
    char* end = nullptr;
    long n = std::strtol(out.c_str(), &end, 10);
    EXPECT_NE(end, out.c_str()) << out;
    return n;
  }

  // An image of w x h A8R8G8B8 pixels, its texels also written as
  // name.ppm (colour) for ImageMagick.
  lang::Ptr<Image> makeImage(int w, int h, const std::vector<uint32_t>& argb,
                             const std::string& name) {
    lang::Ptr<Image> image = context().createImage(w, h, 0, SurfaceFormat::A8R8G8B8, 0);
    // The image's texture holds red, green, blue, alpha bytes.
    std::vector<unsigned char> rgba(argb.size() * 4), rgb(argb.size() * 3);
    for (size_t i = 0; i < argb.size(); ++i) {
      unsigned char c[4] = {uint8_t(argb[i] >> 16), uint8_t(argb[i] >> 8), uint8_t(argb[i]),
                            uint8_t(argb[i] >> 24)};
      std::copy(c, c + 4, &rgba[i * 4]);
      std::copy(c, c + 3, &rgb[i * 3]);
    }
    image->uploadRect(0, 0, rgba.data(), w * 4, 0, w, h, image->getFormat(), nullptr,
                      SurfaceFormat());
    folder.write(name + ".ppm", ppm(rgb, w, h));
    return image;
  }

  support::TempFolder folder;
};

// Row y's lit pixels (red above half) from x0 to x1, as their count and mean x.
void litSpan(const std::vector<unsigned char>& rgb, bool row, int at, int* count, double* mean) {
  *count = 0;
  double sum = 0;
  int n = row ? W : H;
  for (int i = 0; i < n; ++i) {
    int x = row ? i : at, y = row ? at : i;
    if (rgb[(y * W + x) * 3] > 127) {
      ++*count;
      sum += i + 0.5;
    }
  }
  *mean = *count ? sum / *count : -1;
}

} // namespace

TEST_F(Draw2DReadbackTest, OpaqueAndTranslucentRectanglesInsideTheClipRectangle) {
  context().fillRect(0xFFFF0000, 100, 100, 200, 150);
  // Translucent after opaque: a batch of its own, blended.
  context().fillRect(0x8000FF00, 200, 150, 200, 150);
  context().fillRect(0xFF0000FF, 500, 100, 50, 50);
  context().getRenderState().alphaFactor = 0.5f; // blends, the colour's own alpha applies
  context().fillRect(0xFFFFFFFF, 500, 300, 50, 50);
  context().getRenderState().alphaFactor = 1.f;
  RenderState& s = context().getRenderState();
  s.clipRect[0] = 600, s.clipRect[1] = 400, s.clipRect[2] = 700, s.clipRect[3] = 500;
  context().fillRect(0xFFFFFF00, 550, 350, 300, 300);
  EXPECT_EQ(differingPixels("-size 800x600 xc:black +antialias"
                            " -fill '#FF0000' -draw 'rectangle 100,100 299,249'"
                            " -fill 'rgba(0,255,0,0.50196)' -draw 'rectangle 200,150 399,299'"
                            " -fill '#0000FF' -draw 'rectangle 500,100 549,149'"
                            " -fill '#FFFFFF' -draw 'rectangle 500,300 549,349'"
                            " -fill '#FFFF00' -draw 'rectangle 600,400 699,499'",
                            "1%"),
            0);
}

// A power-of-two image repeated over the screen, fixed to the screen: the
// offset moves the pattern, the rectangle only cuts it.
TEST_F(Draw2DReadbackTest, DrawImageTilesAPowerOfTwoImage) {
  std::vector<uint32_t> texels(32 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x)
      texels[y * 32 + x] = 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 16) << 8 |
                           ((x / 4 + y / 4) % 2 ? 0xFFu : 0x20u);
  lang::Ptr<Image> image = makeImage(32, 16, texels, "tile");
  context().drawImage(image, math::float4(32, 16, 8, 4), 0, 0, 800, 600);
  EXPECT_EQ(differingPixels("-size 832x616 tile:tile.ppm -crop 800x600+8+4 +repage"), 0);
  context().clear(0xFF000000, true, true, true);
  context().drawImage(image, math::float4(32, 16, 0, 0), 100, 50, 256, 128);
  EXPECT_EQ(differingPixels("-size 800x600 xc:black \\( -size 800x600 tile:tile.ppm"
                            " -crop 256x128+100+50 \\) -geometry +100+50 -composite"),
            0);
}

// Premultiplied texels drawn 1:1 over black read back as their colour.
TEST_F(Draw2DReadbackTest, DrawRegionOneToOneReadsBackTheSourceTexels) {
  std::vector<uint32_t> texels(100 * 60);
  uint32_t seed = 12345;
  for (uint32_t& t : texels) {
    seed = seed * 1103515245u + 12345u;
    uint32_t a = seed >> 24;
    uint32_t r = (seed >> 8 & 0xFF) * a / 255, g = (seed >> 16 & 0xFF) * a / 255, b = a / 2;
    t = a << 24 | r << 16 | g << 8 | b;
  }
  lang::Ptr<Image> image = makeImage(100, 60, texels, "sprite");
  image->drawRegion(nullptr, 10, 20, 0, 0, 100, 60, 100, 60);
  image->drawRegion(nullptr, 300, 200, 10, 5, 40, 30, 40, 30);
  EXPECT_EQ(differingPixels("-size 800x600 xc:black sprite.ppm -geometry +10+20 -composite"
                            " \\( sprite.ppm -crop 40x30+10+5 \\) -geometry +300+200 -composite"),
            0);
}

TEST_F(Draw2DReadbackTest, LinesHaveTheirWidthWhereTheyAreDrawn) {
  struct Case {
    float scaleX, scaleY;
    int x0, y0, x1, y1, width;
    bool horizontal;
    int pixels;
  };
  const Case cases[] = {
      {1, 1, 100, 200, 700, 200, 3, true, 3},
      {2, 1, 50, 200, 350, 200, 3, true, 3},
      {1, 2, 50, 100, 350, 100, 3, true, 6},
      {2, 1, 200, 100, 200, 500, 3, false, 6},
      {0.5f, 0.5f, 100, 600, 1500, 600, 1, true, 1},
      {1, 1, 100, 100, 600, 500, 1, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1
                                    << " w" << c.width << " scale " << c.scaleX << "," << c.scaleY);
    context().clear(0xFF000000, true, true, true);
    RenderState& s = context().getRenderState();
    s.scaleX = c.scaleX;
    s.scaleY = c.scaleY;
    context().drawLine(0xFFFF0000, c.x0, c.y0, c.x1, c.y1, c.width);
    context().flushBatch();
    s = RenderState();
    std::vector<unsigned char> rgb = grtest::readPixels(W, H, GL_RGB);
    // Across the line at its middle, in window pixels.
    float mx = (c.x0 + c.x1) * 0.5f * c.scaleX, my = (c.y0 + c.y1) * 0.5f * c.scaleY;
    int count;
    double mean;
    if (c.horizontal) {
      litSpan(rgb, false, int(mx), &count, &mean);
      EXPECT_NEAR(mean, my, 1.0);
    } else {
      litSpan(rgb, true, int(my), &count, &mean);
      EXPECT_NEAR(mean, mx, 1.0);
    }
    EXPECT_EQ(count, c.pixels);
  }
}
