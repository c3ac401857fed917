#include "gr/gl1/GL1_Texture.h"

#include "gr/GraphicsException.h"
#include "gr/SurfaceFormat.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/support/RealContext.h"
#include "lang/Ptr.h"
#include "support/Python.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace gr;

namespace {

// Level 0 of the texture as 8-bit RGBA. Luminance is read as itself and
// spread over red, green and blue (read as RGBA, OpenGL gives it as red only).
std::vector<unsigned char> texels(Texture* t) {
  size_t n = size_t(t->getWidth()) * t->getHeight();
  bool luminance = t->getFormat() == SurfaceFormat::L8 || t->getFormat() == SurfaceFormat::A8L8;
  std::vector<unsigned char> rgba(n * 4);
  gl1::gl.BindTexture(GL_TEXTURE_2D, static_cast<GL1_Texture*>(t)->textureName());
  gl1::gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, luminance ? GL_LUMINANCE_ALPHA : GL_RGBA, GL_UNSIGNED_BYTE,
                rgba.data());
  gl1::gl.BindTexture(GL_TEXTURE_2D, 0);
  if (luminance)
    for (size_t i = n; i-- > 0;) {
      unsigned char l = rgba[i * 2], a = rgba[i * 2 + 1];
      rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = l;
      rgba[i * 4 + 3] = a;
    }
  return rgba;
}

std::string hexOf(const std::vector<unsigned char>& b) {
  return support::hexOf(std::string(b.begin(), b.end()));
}

// The reference's RGBA for the pixel bytes in format.
std::string expectedRGBA(SurfaceFormat::Type format, const std::vector<unsigned char>& bytes) {
  std::vector<std::string> lines = support::pythonLines(
      "import runpy, sys; sys.argv = sys.argv[1:]; runpy.run_path(sys.argv[0], run_name=\"__main__\")",
      {support::testsDir("gr") + "texture_upload.py",
       std::to_string(int(format)) + "," + hexOf(bytes)});
  EXPECT_EQ(lines.size(), 1u) << "python3 could not run the reference";
  return lines.empty() ? "" : lines[0];
}

class TextureUploadTest : public grtest::RealContextTest {
protected:
  TextureUploadTest() : RealContextTest(64, 48) {}
};

} // namespace

// Every format with an OpenGL mapping, uploaded as it is and read back.
TEST_F(TextureUploadTest, MappedFormatsReadBackAsTheirChannelMasksSay) {
  const SurfaceFormat::Type formats[] = {
      SurfaceFormat::B8G8R8,   SurfaceFormat::A8B8G8R8, SurfaceFormat::R5G6B5,
      SurfaceFormat::L8,       SurfaceFormat::A8L8,     SurfaceFormat::R4G4B4A4,
      SurfaceFormat::R5G5B5A1,
  };
  const int w = 8, h = 4;
  uint32_t seed = 99;
  for (SurfaceFormat::Type f : formats) {
    SurfaceFormat format(f);
    SCOPED_TRACE(format.toString());
    std::vector<unsigned char> bytes(SurfaceFormat::getMemorySize(format, w, h));
    for (unsigned char& b : bytes) {
      seed = seed * 1103515245u + 12345u;
      b = uint8_t(seed >> 23);
    }
    lang::Ptr<Texture> t = context().createTexture(w, h, 0, format, 0, 0);
    ASSERT_EQ(t->getFormat(), format);
    t->uploadRect(0, 0, bytes.data(), int(format.getPitch(w)), 0, w, h, format, nullptr,
                  SurfaceFormat());
    std::vector<unsigned char> got = texels(t);
    std::string want = expectedRGBA(f, bytes);
    ASSERT_EQ(want.size(), got.size() * 2);
    // OpenGL may round a widened channel either way.
    for (size_t i = 0; i < got.size(); ++i) {
      int expected = std::stoi(want.substr(i * 2, 2), nullptr, 16);
      EXPECT_NEAR(int(got[i]), expected, 1) << "byte " << i;
    }
  }
}

// Rows pitch bytes apart, narrower or wider than the row, into a part of a level.
TEST_F(TextureUploadTest, UploadsReadTheRowsThePitchDescribes) {
  const int pitches[] = {3 * 3 + 5, 3 * 3, -(3 * 3 + 2)};
  for (int pitch : pitches) {
    SCOPED_TRACE(pitch);
    lang::Ptr<Texture> t = context().createTexture(4, 4, 0, SurfaceFormat::B8G8R8, 0, 0);
    std::vector<unsigned char> zero(4 * 4 * 3, 0);
    t->uploadRect(0, 0, zero.data(), 12, 0, 4, 4, SurfaceFormat::B8G8R8, nullptr, SurfaceFormat());
    // Two rows of three pixels: row r, pixel p has the bytes 10r + 3p + (0, 1, 2).
    int magnitude = pitch < 0 ? -pitch : pitch;
    std::vector<unsigned char> source(size_t(magnitude) * 2, 0xEE);
    unsigned char* row0 = pitch < 0 ? &source[magnitude] : &source[0];
    for (int r = 0; r < 2; ++r)
      for (int i = 0; i < 9; ++i)
        row0[r * pitch + i] = uint8_t(100 + 10 * r + i);
    t->uploadRect(1, 2, row0, pitch, 0, 3, 2, SurfaceFormat::B8G8R8, nullptr, SurfaceFormat());
    std::vector<unsigned char> got = texels(t);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        bool inside = x >= 1 && y >= 2;
        for (int c = 0; c < 3; ++c)
          EXPECT_EQ(int(got[(y * 4 + x) * 4 + c]),
                    inside ? 100 + 10 * (y - 2) + 3 * (x - 1) + c : 0)
              << x << "," << y << " channel " << c;
      }
  }
}

TEST_F(TextureUploadTest, TexturesLargerThanTheDriverAllowsAreRefused) {
  GLint max = 0;
  gl1::gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
  ASSERT_GT(max, 0);
  int listed = context().textures().size();
  std::string want = "Texture is too large: " + std::to_string(max + 1) + "x1, maximum supported size: " +
                     std::to_string(max) + "x" + std::to_string(max);
  try {
    context().createTexture(max + 1, 1, 0, SurfaceFormat::L8, 0, 0);
    ADD_FAILURE() << "no exception";
  } catch (const GraphicsException& e) {
    EXPECT_EQ(std::string(e.getMessageText().c_str()), want);
  }
  // An image asks for its side rounded up to a power of two.
  try {
    context().createImage(max + 1, 1, 0, SurfaceFormat::L8, 0);
    ADD_FAILURE() << "no exception";
  } catch (const GraphicsException& e) {
    std::string text = e.getMessageText().c_str();
    EXPECT_EQ(text.substr(0, text.find(',')), "Texture is too large: " + std::to_string(2 * max) + "x1");
  }
  EXPECT_EQ(context().textures().size(), listed);
  EXPECT_EQ(context().statistics[Context::Statistics::TEXTURES], 0);
  EXPECT_EQ(context().statistics[Context::Statistics::IMAGES], 0);
}

// A fresh target is magenta (alpha is never written); making one does not unbind the target in use;
// a target that goes while bound leaves the context drawing to the window.
TEST_F(TextureUploadTest, RenderTargets) {
  if (!gl1::gl.framebufferObject)
    GTEST_SKIP() << "no framebuffer objects";
  lang::Ptr<Texture> first = context().createTexture(16, 8, 0, SurfaceFormat::A8B8G8R8, 0, 8);
  std::vector<unsigned char> t = texels(first);
  for (size_t i = 0; i < t.size(); i += 4)
    ASSERT_EQ(hexOf({t[i], t[i + 1], t[i + 2]}), "ff00ff") << i / 4;

  context().setRenderTarget(first);
  lang::Ptr<Texture> second = context().createTexture(16, 8, 0, SurfaceFormat::A8B8G8R8, 0, 8);
  GLint bound = 0;
  gl1::gl.GetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
  EXPECT_EQ(GLuint(bound), static_cast<GL1_Texture*>(first.get())->framebufferName());

  // Drawing reaches the bound target, mapped from the logical screen (64 x
  // 48) onto it: the top-left quarter. Texture rows run bottom up.
  context().fillRect(0xFF00FF00, 0, 0, 32, 24);
  context().flushBatch();
  t = texels(first);
  auto texel = [&t](int x, int row) {
    const unsigned char* p = &t[(row * 16 + x) * 4];
    return hexOf({p[0], p[1], p[2]});
  };
  EXPECT_EQ(texel(0, 7), "00ff00");
  EXPECT_EQ(texel(7, 4), "00ff00");
  EXPECT_EQ(texel(8, 7), "ff00ff");
  EXPECT_EQ(texel(0, 3), "ff00ff");

  first.reset();
  EXPECT_EQ(context().getRenderTarget(), nullptr);
  gl1::gl.GetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
  EXPECT_EQ(bound, 0);
  const Context::Rect& v = context().getViewport();
  EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{0, 0, 64, 48}));
}
