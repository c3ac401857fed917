/*
 * Checks that textures and images made through the context's factories issue exactly the expected
 * OpenGL calls, log lines and counts. The fixture records calls as text, so a test clears the
 * record, acts, then compares strings built by `texImage` and `call` with what `named` or
 * `gl.calls()` returns. Clearing comes just before the step under test because the record
 * accumulates. The state cache is shared with the code under test and is read to see which unit,
 * binding and depth mask remain. Two plain tests at the end need no context: one for live object
 * counts, one for power-of-two rounding.
 */
#include "gr/gl1/GL1_Texture.h"

#include "gr/gl1/GL1_Image.h"

#include "gr/ContextObject.h"
#include "gr/GraphicsException.h"
#include "gr/SurfaceFormat.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_StateCache.h"
#include "gr/support/RecordedContext.h"
#include "gr/support/RealContext.h"
#include "lang/Ptr.h"
#include "platform/fake/FakeWindowSystem.h"
#include "support/LogCapture.h"
#include "support/Python.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace gr;
using grtest::call;

namespace {

// The one `format` serves as both internal and pixel format, and the 0 between size and format is
// the border. `texImage(1, GL_RGBA, 2, 1, GL_UNSIGNED_BYTE)` is thus level 1 at 2 x 1.
std::string texImage(int level, int format, int w, int h, int type) {
  return call("TexImage2D", {GL_TEXTURE_2D, level, format, w, h, 0, format, type});
}

// A context on a fake 800 x 600 window; OpenGL calls are recorded, not made.
class TextureTest : public grtest::RecordedContextTest {
protected:
  TextureTest() : RecordedContextTest(800, 600) {}

  // The calls to name, with the trailing pointer argument of TexImage2D
  // dropped.
  std::vector<std::string> named(const std::string& name) {
    std::vector<std::string> out;
    for (std::string c : gl.named(name)) {
      // The size test keeps the subtraction from wrapping on short strings. Calls that don't end
      // in a pointer pass through unchanged, so this also serves `TexParameteri` and
      // `PixelStorei`.
      if (c.size() > 4 && c.compare(c.size() - 4, 4, ", p)") == 0)
        c = c.substr(0, c.size() - 4) + ")";
      out.push_back(c);
    }
    return out;
  }
};

} // namespace

TEST_F(TextureTest, LevelsAndFilterFollowTheMipChain) {
  struct Case {
    // `extra` counts the levels asked for beyond level 0, so 3 means four levels.
    int w, h, extra;
    int minFilter;
    std::vector<std::pair<int, int>> levels;
  };
  // Each side halves, rounding down and stopping at 1: 256 x 64 reaches 4 x 1, 2 x 1 and 1 x 1
  // after eight halvings. The mipmap filter is expected only when `extra` is exactly the number of
  // halvings down to 1 x 1. With 3 the chain stops at 32 x 8, and OpenGL treats a texture with an
  // incomplete chain under a mipmap filter as unusable, hence `GL_LINEAR`. A count of -1 makes no
  // level at all, but the filters are still set.
  const Case cases[] = {
      {256, 64, 8, GL_LINEAR_MIPMAP_NEAREST,
       {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}},
      {256, 64, 3, GL_LINEAR, {{256, 64}, {128, 32}, {64, 16}, {32, 8}}},
      {3, 3, 1, GL_LINEAR_MIPMAP_NEAREST, {{3, 3}, {1, 1}}},
      {1, 1, 0, GL_LINEAR_MIPMAP_NEAREST, {{1, 1}}},
      {64, 64, 0, GL_LINEAR, {{64, 64}}},
      // No level past the 1-pixel one, however many are asked for.
      {4, 2, 1000000000, GL_LINEAR, {{4, 2}, {2, 1}, {1, 1}}},
      {4, 4, -1, GL_LINEAR, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " +" << c.extra);
    gl.clear();
    lang::Ptr<Texture> t =
        context->createTexture(c.w, c.h, c.extra, SurfaceFormat::A8B8G8R8, 0, 0);
    std::vector<std::string> levels;
    for (size_t i = 0; i < c.levels.size(); ++i)
      levels.push_back(texImage(int(i), GL_RGBA, c.levels[i].first, c.levels[i].second,
                                GL_UNSIGNED_BYTE));
    EXPECT_EQ(named("TexImage2D"), levels);
    // The whole list is compared, so an ordinary texture must set no wrap mode; render targets do.
    EXPECT_EQ(named("TexParameteri"),
              (std::vector<std::string>{
                  call("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, c.minFilter}),
                  call("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR})}));
    // Unit 0 is left with nothing bound.
    EXPECT_EQ(stateCache().activeTexture, GLenum(GL_TEXTURE0));
    EXPECT_EQ(stateCache().boundTexture[0], 0u);
  }
}

TEST_F(TextureTest, FormatsAreSubstitutedAndMappedToOpenGL) {
  struct Case {
    // `made` is the format the texture reports after substitution, and the OpenGL mapping belongs
    // to it, not to `requested`.
    SurfaceFormat::Type requested, made;
    int format, type; // 0: no mapping, logged
  };
  const Case cases[] = {
      {SurfaceFormat::R8G8B8, SurfaceFormat::B8G8R8, GL_RGB, GL_UNSIGNED_BYTE},
      {SurfaceFormat::B8G8R8, SurfaceFormat::B8G8R8, GL_RGB, GL_UNSIGNED_BYTE},
      {SurfaceFormat::A8R8G8B8, SurfaceFormat::A8B8G8R8, GL_RGBA, GL_UNSIGNED_BYTE},
      {SurfaceFormat::P8, SurfaceFormat::A8B8G8R8, GL_RGBA, GL_UNSIGNED_BYTE},
      {SurfaceFormat::R5G6B5, SurfaceFormat::R5G6B5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
      {SurfaceFormat::L8, SurfaceFormat::L8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
      {SurfaceFormat::A8L8, SurfaceFormat::A8L8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
      {SurfaceFormat::R4G4B4A4, SurfaceFormat::R4G4B4A4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
      {SurfaceFormat::R5G5B5A1, SurfaceFormat::R5G5B5A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
      {SurfaceFormat::X8R8G8B8, SurfaceFormat::X8R8G8B8, 0, 0},
      {SurfaceFormat::A4R4G4B4, SurfaceFormat::A4R4G4B4, 0, 0},
      {SurfaceFormat::A32B32G32R32F, SurfaceFormat::A32B32G32R32F, 0, 0},
  };
  for (const Case& c : cases) {
    SurfaceFormat made(c.made);
    SCOPED_TRACE(made.toString());
    gl.clear();
    support::LogCapture log;
    lang::Ptr<Texture> t = context->createTexture(8, 8, 0, c.requested, 0, 0);
    EXPECT_EQ(t->getFormat(), made);
    // A format without a mapping still reaches `TexImage2D`, with 0 for both format and type;
    // creation neither throws nor skips the call.
    EXPECT_EQ(named("TexImage2D"),
              std::vector<std::string>{texImage(0, c.format, 8, 8, c.type)});
    // The message names the substituted format and is expected once per texture, or not at all
    // when a mapping exists.
    EXPECT_EQ(log.count(std::string("Trying to create texture with undefined color format: ") +
                        made.toString() + "\n"),
              c.format ? 0 : 1);
  }
}

TEST_F(TextureTest, CompressedFormatsAllocateNothingAndUploadWhole) {
  struct Case {
    SurfaceFormat::Type format;
    int internal; // 0: no mapping
  };
  const Case cases[] = {
      {SurfaceFormat::DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT},
      {SurfaceFormat::DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
      {SurfaceFormat::DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
      {SurfaceFormat::RGB_PVRTC_GL_4BPP, 0},
      {SurfaceFormat::ETC1_RGB_4BPP, 0},
  };
  // Enough for the largest upload here: 8 x 8 is four 4 x 4 blocks, at most 16 bytes each, so 64
  // bytes.
  std::vector<unsigned char> blocks(256);
  for (const Case& c : cases) {
    SCOPED_TRACE(SurfaceFormat(c.format).toString());
    gl.clear();
    lang::Ptr<Texture> t = context->createTexture(8, 8, 0, c.format, 0, 0);
    EXPECT_TRUE(gl.named("TexImage2D").empty());
    // The position 4, 4 has no counterpart in the expected call: compressed data replaces level 0
    // whole instead of updating a part of it.
    t->uploadRect(4, 4, blocks.data(), 0, 0, 8, 8, c.format, nullptr, SurfaceFormat());
    int size = int(SurfaceFormat::getMemorySize(c.format, 8, 8));
    EXPECT_EQ(named("CompressedTexImage2D"),
              std::vector<std::string>{
                  call("CompressedTexImage2D", {GL_TEXTURE_2D, 0, c.internal, 8, 8, 0, size})});
    EXPECT_TRUE(gl.named("TexSubImage2D").empty());
  }
}

TEST_F(TextureTest, UploadsGoThroughUnitZeroAndLeaveItUnbound) {
  lang::Ptr<Texture> t = context->createTexture(4, 2, 0, SurfaceFormat::R5G6B5, 0, 0);
  // Starting from another unit makes the upload switch to unit 0 itself. It precedes the clear so
  // that this switch stays out of the record.
  setActiveTextureCached(3);
  gl.clear();
  const unsigned short pixels[8] = {};
  // The pitch of 6 is three 2-byte pixels with no padding. At OpenGL's default unpack alignment of
  // 4, rows would be read 8 bytes apart, so the alignment must be 1.
  t->uploadRect(1, 0, pixels, 6, 0, 3, 2, SurfaceFormat::R5G6B5, nullptr, SurfaceFormat());
  EXPECT_EQ(named("PixelStorei"), std::vector<std::string>{call("PixelStorei", {GL_UNPACK_ALIGNMENT, 1})});
  EXPECT_EQ(named("TexSubImage2D"),
            std::vector<std::string>{call("TexSubImage2D", {GL_TEXTURE_2D, 0, 1, 0, 3, 2, GL_RGB,
                                                            GL_UNSIGNED_SHORT_5_6_5})});
  EXPECT_EQ(stateCache().activeTexture, GLenum(GL_TEXTURE0));
  EXPECT_EQ(stateCache().boundTexture[0], 0u);
  // Nothing to read is no upload.
  gl.clear();
  t->uploadRect(0, 0, nullptr, 8, 0, 4, 2, SurfaceFormat::R5G6B5, nullptr, SurfaceFormat());
  t->uploadRect(0, 0, pixels, 8, 0, 0, 2, SurfaceFormat::R5G6B5, nullptr, SurfaceFormat());
  EXPECT_TRUE(gl.named("TexSubImage2D").empty());
}

TEST_F(TextureTest, RenderTargetsGetAFramebufferWithDepthWhenTheDriverHasThem) {
  for (bool fbo : {true, false}) {
    SCOPED_TRACE(fbo);
    gl.setFramebufferObject(fbo);
    restoreStateCache();
    gl.clear();
    // The final 8 is what asks for a render target here; the plain textures above pass 0.
    lang::Ptr<Texture> t = context->createTexture(64, 32, 0, SurfaceFormat::A8B8G8R8, 0, 8);
    // Stays empty without framebuffer support: the same request must then make no extension call,
    // and still yield a texture.
    std::vector<std::string> want;
    if (fbo)
      want = {
          "GenFramebuffersEXT(1, p)",
          call("BindFramebufferEXT", {GL_FRAMEBUFFER_EXT, 0}),
          call("FramebufferTexture2DEXT", {GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0}),
          "GenRenderbuffersEXT(1, p)",
          call("BindRenderbufferEXT", {GL_RENDERBUFFER_EXT, 0}),
          call("RenderbufferStorageEXT", {GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT16, 64, 32}),
          call("FramebufferRenderbufferEXT", {GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0}),
          call("CheckFramebufferStatusEXT", {GL_FRAMEBUFFER_EXT}),
          call("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE}),
          call("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}),
          call("ClearColor", {1, 0, 1, 1}),
          call("Clear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT}),
          call("BindRenderbufferEXT", {GL_RENDERBUFFER_EXT, 0}),
          call("BindFramebufferEXT", {GL_FRAMEBUFFER_EXT, 0}),
      };
    std::vector<std::string> got;
    // Turns true at the first extension call and stays so, which drops the ordinary texture setup
    // but keeps later plain calls such as `ClearColor`. Depth mask and texture binding calls are
    // left out of the comparison.
    bool after = false;
    for (const std::string& c : gl.calls()) {
      after = after || c.find("EXT(") != std::string::npos;
      if (after && c.compare(0, 9, "DepthMask") != 0 && c.compare(0, 11, "BindTexture") != 0)
        got.push_back(c);
    }
    EXPECT_EQ(got, want);
    if (fbo) {
      // OpenGL clears depth only while the mask is on, but the cache must read off once the target
      // is made.
      EXPECT_FALSE(stateCache().depthMask);
    }
  }
}

TEST_F(TextureTest, ShadowCopiesAreKeptOnlyWhileShadowingAndReplayedOnResume) {
  support::LogCapture log;
  lang::Ptr<GL1_Texture> t = static_cast<GL1_Texture*>(
      context->createTexture(4, 4, 0, SurfaceFormat::L8, 0, 0));
  // Rows are 8 bytes apart with 4 bytes of pixels; the 9s are padding, and the last four bytes
  // default to zero.
  const unsigned char rows[3 * 8] = {1, 2, 3, 4, 9, 9, 9, 9, 5, 6, 7, 8, 9, 9, 9, 9, 10, 11, 12, 13};
  t->uploadRect(0, 0, rows, 8, 0, 4, 1, SurfaceFormat::L8, nullptr, SurfaceFormat());
  EXPECT_EQ(t->shadowCopyCount(), 0);
  context->releaseContext();
  context->resumeContext();
  // The capture began before the texture was made, so creation and upload must log nothing either.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Before release:\n", "After release:\n",
                                                   "resumeContext\n"}));
  EXPECT_TRUE(gl.named("DeleteTextures").empty());

  context->setSurfaceShadowing(true);
  // A pitch wider than the row: only the row's bytes are kept.
  t->uploadRect(0, 1, rows, 8, 0, 4, 3, SurfaceFormat::L8, nullptr, SurfaceFormat());
  ASSERT_EQ(t->shadowCopyCount(), 1);
  gl.clear();
  context->releaseContext();
  EXPECT_EQ(gl.calls().back(), "Finish()");
  gl.clear();
  context->resumeContext();
  // Made again, then the copy uploaded once and not copied again.
  EXPECT_EQ(named("TexImage2D"), std::vector<std::string>{texImage(0, GL_LUMINANCE, 4, 4, GL_UNSIGNED_BYTE)});
  // Rows 1 to 3 come back as one call. The earlier upload to row 0 is not replayed, because
  // shadowing was off when it was made.
  EXPECT_EQ(named("TexSubImage2D"),
            std::vector<std::string>{call("TexSubImage2D", {GL_TEXTURE_2D, 0, 0, 1, 4, 3,
                                                            GL_LUMINANCE, GL_UNSIGNED_BYTE})});
  EXPECT_EQ(t->shadowCopyCount(), 1);
  EXPECT_EQ(gl.calls().back(), "Finish()");
}

TEST_F(TextureTest, FactoriesCountWhatTheyMake) {
  // Live counts are static and may include objects from elsewhere, so they are compared with a
  // baseline, while the context's own statistics are checked as absolute numbers.
  const int textures = ContextObject::liveCount(ContextObject::OBJECT_TEXTURE);
  const int images = ContextObject::liveCount(ContextObject::OBJECT_IMAGE);
  lang::Ptr<Texture> t = context->createTexture(100, 60, 0, SurfaceFormat::R5G6B5, 0, 0);
  EXPECT_EQ(ContextObject::liveCount(ContextObject::OBJECT_TEXTURE), textures + 1);
  EXPECT_EQ(context->statistics[Context::Statistics::TEXTURES], 1);
  EXPECT_EQ(context->statistics[Context::Statistics::TEXTURE_BYTES], 100 * 60 * 2);
  EXPECT_EQ(context->textures().size(), 1);
  lang::Ptr<Image> i = context->createImage(100, 60, 0, SurfaceFormat::A8R8G8B8, 0);
  EXPECT_EQ(i->getWidth(), 100);
  EXPECT_EQ(i->getHeight(), 60);
  EXPECT_EQ(i->getTexture()->getWidth(), 128);
  EXPECT_EQ(i->getTexture()->getHeight(), 64);
  EXPECT_EQ(i->getFormat(), SurfaceFormat(SurfaceFormat::A8B8G8R8));
  EXPECT_EQ(context->statistics[Context::Statistics::TEXTURES], 2);
  // Texture bytes use the rounded size, 12000 + 32768 = 44768, whereas image bytes use the
  // requested 100 x 60, giving 24000.
  EXPECT_EQ(context->statistics[Context::Statistics::TEXTURE_BYTES], 100 * 60 * 2 + 128 * 64 * 4);
  EXPECT_EQ(context->statistics[Context::Statistics::IMAGES], 1);
  EXPECT_EQ(context->statistics[Context::Statistics::IMAGE_BYTES], 100 * 60 * 4);
  EXPECT_EQ(context->textures().size(), 2);
  // The image's texture is a live texture too.
  EXPECT_EQ(ContextObject::liveCount(ContextObject::OBJECT_TEXTURE), textures + 2);
  EXPECT_EQ(ContextObject::liveCount(ContextObject::OBJECT_IMAGE), images + 1);
  // Dropping the image must release its texture too, or the context's list would not reach 0
  // below.
  i.reset();
  t.reset();
  EXPECT_EQ(context->textures().size(), 0);
  EXPECT_EQ(ContextObject::liveCount(ContextObject::OBJECT_TEXTURE), textures);
  EXPECT_EQ(ContextObject::liveCount(ContextObject::OBJECT_IMAGE), images);
}

TEST(ContextObjectTest, CopiesCountAsLiveObjectsOfTheirKind) {
  struct Thing : ContextObject {
    Thing() : ContextObject(OBJECT_PALETTE) {}
  };
  const int before = ContextObject::liveCount(ContextObject::OBJECT_PALETTE);
  {
    Thing a;
    // If copying did not count, the total here would be one short, and two destructions would then
    // leave it below the baseline.
    Thing b(a);
    EXPECT_EQ(ContextObject::liveCount(ContextObject::OBJECT_PALETTE), before + 2);
  }
  EXPECT_EQ(ContextObject::liveCount(ContextObject::OBJECT_PALETTE), before);
  EXPECT_EQ(ContextObject::liveCount(3), 0); // no such kind
  EXPECT_EQ(ContextObject::liveCount(-1), 0);
}

TEST(ImageSizeTest, ImageSidesRoundUpToPowersOfTwoWithoutOverflow) {
  // Zero and negative sides give 0, and powers of two stay put. Above 2^30 the value comes back
  // unchanged, since the next power, 2^31, does not fit in an int.
  const int cases[][2] = {{0, 0}, {-5, 0}, {1, 1}, {2, 2}, {3, 4}, {100, 128}, {129, 256},
                          {1 << 30, 1 << 30}, {(1 << 30) + 1, (1 << 30) + 1},
                          {2147483647, 2147483647}};
  for (const auto& c : cases)
    EXPECT_EQ(GL1_Image::roundUpToPowerOfTwo(c[0]), c[1]) << c[0];
}

// Holders may keep textures and images past the context: they forget it and
// call OpenGL no more; the context deleted their OpenGL objects while it could.
TEST_F(TextureTest, TexturesAndImagesOutliveTheirContext) {
  lang::Ptr<Texture> t = context->createTexture(8, 8, 0, SurfaceFormat::L8, 0, 8);
  lang::Ptr<Image> i = context->createImage(8, 8, 0, SurfaceFormat::L8, 0);
  lang::Ptr<GL1_Texture> target = static_cast<GL1_Texture*>(t.get());
  // The texture is the current target when the context goes, so teardown is tested with it in use.
  context->setRenderTarget(t);
  i->drawRegion(nullptr, 0, 0, 0, 0, 8, 8, 8, 8);
  context.reset();
  // Discards the calls made during teardown, so anything recorded from here on comes from objects
  // without a context.
  gl.clear();
  EXPECT_EQ(target->context(), nullptr);
  const unsigned char pixels[64] = {};
  t->uploadRect(0, 0, pixels, 8, 0, 8, 8, SurfaceFormat::L8, nullptr, SurfaceFormat());
  i->drawRegion(nullptr, 0, 0, 0, 0, 8, 8, 8, 8);
  EXPECT_EQ(i->getShader(), nullptr);
  // `target` and `t` share one texture, which goes only with the second reset; its destructor must
  // make no OpenGL call.
  target.reset();
  t.reset();
  i.reset();
  EXPECT_TRUE(gl.calls().empty());
}
