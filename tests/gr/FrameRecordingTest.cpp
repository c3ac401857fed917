// A busy 2-D frame drawn through the batch on Mesa and read back, against a
// recording of the same frame: images turned, scaled, pivoted and at
// fractions of a pixel, translucent and opaque rectangles, lines of several
// widths, a tiled image, a clip rectangle and an alpha factor, in batches
// broken by every kind of change. The recording is a 64-bit FNV-1a digest of
// the frame's RGBA bytes, so any change to what reaches the screen fails,
// however small; the frame is then written to the test's temporary folder for a look.
//
// The recording in gr/fixtures was made this way; after a change that is
// meant to alter the pictures, TREB_RECORD_FRAME=1 writes it anew.
#include "gr/gl1/GL1_Context.h"

#include "gr/Image.h"
#include "gr/RenderState.h"
#include "gr/SurfaceFormat.h"
#include "gr/support/RealContext.h"
#include "lang/Ptr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace gr;

namespace {

const int W = 400;
const int H = 300;
const char* const RECORDING = "gr/fixtures/frame_digest.txt";

uint64_t fnv1a(const std::vector<unsigned char>& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char b : bytes)
    h = (h ^ b) * 1099511628211ull;
  return h;
}

// A 64 x 32 sheet of premultiplied texels: soft-edged discs of four colours
// in 16 x 16 cells, with opaque corners in the last cell.
lang::Ptr<Image> sheet(Context& context) {
  const int w = 64, h = 32;
  std::vector<unsigned char> rgba(w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int cell = x / 16 + 4 * (y / 16);
      const float dx = x % 16 - 7.5f, dy = y % 16 - 7.5f;
      float a = std::fmin(1.f, std::fmax(0.f, 7.5f - std::sqrt(dx * dx + dy * dy)));
      if (cell == 7 && (x % 16 < 3 || y % 16 < 3))
        a = 1.f;
      const float c[3] = {(cell & 1) ? 1.f : 0.3f, (cell & 2) ? 0.9f : 0.2f,
                          (cell & 4) ? 0.8f : 0.1f};
      unsigned char* p = &rgba[(y * w + x) * 4];
      for (int k = 0; k < 3; ++k)
        p[k] = static_cast<unsigned char>(std::lround(255.f * c[k] * a));
      p[3] = static_cast<unsigned char>(std::lround(255.f * a));
    }
  lang::Ptr<Image> image = context.createImage(w, h, 0, SurfaceFormat::A8R8G8B8, 0);
  image->uploadRect(0, 0, rgba.data(), w * 4, 0, w, h, image->getFormat(), nullptr,
                    SurfaceFormat());
  return image;
}

// Turns the state by angle about (px, py), as the game's drawing does.
void turn(RenderState& s, float angle, float px, float py) {
  s.angle = angle;
  s.m00 = s.m11 = std::cos(angle);
  s.m01 = std::sin(angle);
  s.m10 = -s.m01;
  s.pivotX = px;
  s.pivotY = py;
}

void draw(GL1_Context& context, Image& image) {
  RenderState& s = context.getRenderState();
  const RenderState defaults;
  // Sprites: the sheet's cells at fractions of a pixel, every third turned
  // about its centre, some scaled up or down.
  for (int i = 0; i < 600; ++i) {
    const int cell = i % 8;
    const float u0 = (cell % 4) * 16 / 64.f, v0 = (cell / 4) * 16 / 32.f;
    const float uv[8] = {u0, v0, u0 + 0.25f, v0, u0, v0 + 0.5f, u0 + 0.25f, v0 + 0.5f};
    const float x = std::fmod(i * 37.37f, W - 8.f), y = std::fmod(i * 23.61f, H - 8.f);
    const float size = 8.f + (i % 5) * 4.5f;
    s = defaults;
    if (i % 3 == 0)
      turn(s, 0.05f * i, size / 2, size / 2);
    if (i % 7 == 0)
      s.scaleX = s.scaleY = i % 2 ? 1.25f : 0.8f;
    image.draw(&context, x, y, size, size, uv);
    // A rectangle or a line now and then breaks the run of sprites.
    if (i % 50 == 25) {
      context.fillRect(i % 100 ? 0x80FF8000u : 0xFF2040A0u, int(x) - 20, int(y) - 10, 45, 25);
      context.drawLine(0xC0FFFFFFu, int(x), int(y), int(x) + 60, int(y) + 35, 1 + i % 4);
    }
  }
  s = defaults;
  // Turned rectangles and lines, scaled across.
  turn(s, 0.6f, 20, 10);
  context.fillRect(0xA000FFFFu, 300, 40, 60, 30);
  s.scaleX = 1.5f;
  context.drawLine(0xFFFF00FFu, 250, 200, 330, 220, 3);
  s = defaults;
  s.translationX = 3.5f;
  s.translationY = -2.25f;
  // The image tiled over a clipped corner, then sprites under an alpha factor.
  s.clipRect[0] = 280, s.clipRect[1] = 180, s.clipRect[2] = 390, s.clipRect[3] = 290;
  context.drawImage(&image, math::float4(64, 32, 5, 7), 260, 170, 140, 130);
  s = defaults;
  s.alphaFactor = 0.5f;
  context.fillRect(0xFFFFFFFFu, 10, 250, 80, 40);
  const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  image.draw(&context, 100.5f, 240.25f, 128, 64, uv);
  s = defaults;
}

class FrameRecordingTest : public grtest::RealContextTest {
protected:
  FrameRecordingTest() : RealContextTest(W, H) {}
  void prepare() override { context().clear(0xFF102030, true, true, true); }
};

TEST_F(FrameRecordingTest, BusyFrameMatchesTheRecording) {
  lang::Ptr<Image> image = sheet(context());
  draw(context(), *image);
  context().flushBatch();
  const std::vector<unsigned char> rgba = grtest::readPixels(W, H, GL_RGBA);
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(fnv1a(rgba)));
  if (std::getenv("TREB_RECORD_FRAME")) {
    std::ofstream out(RECORDING);
    out << digest << '\n';
    ASSERT_TRUE(out.good()) << RECORDING;
    GTEST_SKIP() << "recorded " << RECORDING;
  }
  std::ifstream in(RECORDING);
  std::string expected;
  ASSERT_TRUE(in >> expected) << RECORDING;
  if (expected != digest) {
    // The frame as a PAM file, alpha kept, for a look.
    const std::string path = ::testing::TempDir() + "frame_recording_actual.pam";
    std::ofstream pam(path, std::ios::binary);
    pam << "P7\nWIDTH " << W << "\nHEIGHT " << H
        << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    pam.write(reinterpret_cast<const char*>(rgba.data()), rgba.size());
    ADD_FAILURE() << "the frame's digest is " << digest << ", the recording's " << expected
                  << "; the frame is in " << path;
  }
}

} // namespace
