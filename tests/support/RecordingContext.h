/*
 * Stands in for a renderer so that a test can check which image draws happened without a display.
 * The context reads a PNG's size from disk, makes an image of that size and hands it a pointer to
 * its own draw list. Each draw on the image then appends an entry to that list, so the draws of
 * different images end up in one sequence. The context must therefore outlive any drawing on its
 * images and stay at the same address.
 */
#ifndef TESTS_SUPPORT_RECORDINGCONTEXT_H
#define TESTS_SUPPORT_RECORDINGCONTEXT_H

#include "gr/Context.h"
#include "gr/Image.h"
#include "gr/RenderState.h"
#include "gr/SurfaceFormat.h"
#include "gr/Texture.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "lang/Ptr.h"

#include <cstdio>
#include <string>
#include <vector>

namespace gametest {

// One draw that reached an image: a textured quad (draw) or a pixel
// rectangle (drawRegion).
struct DrawCall {
  std::string image; // the file the image was made from
  // True for drawRegion, whose uv stays all zero; false for draw, whose source stays all zero.
  bool region;
  float x, y, width, height;
  float uv[8];       // quads: (u, v) of top-left, top-right, bottom-left, bottom-right
  int source[4];     // regions: x, y, width, height in the image
};

class RecordingContext;

// A texture of a fixed size that does nothing.
class SizedTexture : public gr::Texture {
public:
  SizedTexture(int width, int height) : width_(width), height_(height) {}
  int getWidth() const override { return width_; }
  int getHeight() const override { return height_; }

private:
  int width_, height_;
};

// An image that records its draws in its context. Like the OpenGL images its
// texture is padded to powers of two; without one it draws pixel rectangles.
class RecordingImage : public gr::Image {
public:
  // Keeps the log pointer without owning it. The size given is that of the picture; the texture
  // may be larger.
  RecordingImage(std::vector<DrawCall>* log, const std::string& name, int width, int height,
                 bool textured);

  // Reads eight floats from uv unconditionally, so it must not be null. The context argument is
  // ignored: the entry goes to the log given at construction.
  void draw(gr::Context*, float x, float y, float width, float height,
            const float* uv) override {
    DrawCall call{name_, false, x, y, width, height, {}, {}};
    for (int i = 0; i < 8; ++i)
      call.uv[i] = uv[i];
    log_->push_back(call);
  }
  void drawRegion(gr::Context*, float x, float y, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, float width, float height) override {
    log_->push_back(
        DrawCall{name_, true, x, y, width, height, {}, {sourceX, sourceY, sourceWidth, sourceHeight}});
  }
  // Uploads are dropped, so they leave no trace in the log.
  void uploadRect(int, int, const void*, int, int, int, int, const gr::SurfaceFormat&, const void*,
                  const gr::SurfaceFormat&) override {}
  int getWidth() const override { return width_; }
  int getHeight() const override { return height_; }
  gr::SurfaceFormat getFormat() const override { return gr::SurfaceFormat(); }
  // Null when the image was made with textured false, which tells callers to draw by pixel
  // rectangle.
  gr::Texture* getTexture() const override { return texture_; }
  gr::Shader* getShader() override { return nullptr; }

  // The smallest power of two not below n: 100 gives 128, 64 stays 64, and zero or less gives 1. n
  // must not exceed 1 << 30, the largest power of two an int can hold.
  static int paddedSize(int n) {
    int p = 1;
    while (p < n)
      p <<= 1;
    return p;
  }

private:
  std::vector<DrawCall>* log_;
  std::string name_;
  int width_, height_;
  lang::Ptr<gr::Texture> texture_;
};

// A 100x60 image gets a 128x64 texture, so the whole picture spans u up to 100/128 = 0.78125 and v
// up to 60/64 = 0.9375. Tests of texture coordinates depend on this padding.
inline RecordingImage::RecordingImage(std::vector<DrawCall>* log, const std::string& name,
                                      int width, int height, bool textured)
    : log_(log), name_(name), width_(width), height_(height),
      texture_(textured ? new SizedTexture(paddedSize(width), paddedSize(height)) : nullptr) {}

// A rendering context that draws nothing: images made from PNG files take
// their size from the file's header, and every draw they get is kept in
// draws, in order. Everything else answers neutral values.
class RecordingContext : public gr::Context {
public:
  // Images hold the address of this vector, so it may be cleared between checks but not moved
  // along with the context.
  std::vector<DrawCall> draws;
  std::vector<std::string> imagesMade; // file names given to createImage, in order
  // Read once in createImage; changing it later leaves existing images as they are.
  bool textured = true;                // images made from now on have a texture

  // Nothing is cached: asking twice for one file makes two images and two entries in imagesMade.
  gr::Image* createImage(const lang::String& fileName) override {
    std::string name = fileName.c_str();
    int width = 0, height = 0;
    if (!pngSize(name, &width, &height))
      io::throwIOException(io::IOException(lang::Format("Failed to open {0}", fileName)));
    // Reached only once the size is known, so a file that failed to open is not listed.
    imagesMade.push_back(name);
    return new RecordingImage(&draws, name, width, height, textured);
  }

  // The width and height in a PNG file's header.
  static bool pngSize(const std::string& file, int* width, int* height) {
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
      return false;
    // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type,
    // which puts the width at offset 16 and the height at 20. Both are big-endian: bytes 0, 0, 1,
    // 44 give 1 << 8 | 44 = 300.
    unsigned char h[24];
    // A file shorter than 24 bytes counts as a failure and leaves width and height untouched.
    bool ok = std::fread(h, 1, sizeof h, f) == sizeof h;
    std::fclose(f);
    if (!ok)
      return false;
    *width = h[16] << 24 | h[17] << 16 | h[18] << 8 | h[19];
    *height = h[20] << 24 | h[21] << 16 | h[22] << 8 | h[23];
    return true;
  }

  gr::Shader* createShader(const lang::String&, int) override { return nullptr; }
  gr::Palette* createPalette(int) override { return nullptr; }
  gr::Texture* createTexture(int, int, int, const gr::SurfaceFormat&, int, int) override {
    return nullptr;
  }
  gr::Texture* createTexture(const lang::String&) override { return nullptr; }
  gr::CubeTexture* createCubeTexture(const lang::String&) override { return nullptr; }
  // Unlike the overload that takes a file name, this one makes no image and adds nothing to
  // imagesMade.
  gr::Image* createImage(int, int, int, const gr::SurfaceFormat&, int) override { return nullptr; }
  gr::Primitive* createPrimitive(int, const gr::VertexFormat&, int, int, int) override {
    return nullptr;
  }
  gr::Primitive* getDynamicPrimitive(int, const gr::VertexFormat&, int, int) override {
    return nullptr;
  }
  void reserved10() override {}
  void reserved11() override {}
  void reserved12(uint32_t, int, int, int) override {}
  void drawLine(uint32_t, int, int, int, int, int) override {}
  void reserved14(uint32_t, int, int, int, int) override {}
  void reserved15(uint32_t, int, int, int, int, int, int) override {}
  void fillRect(uint32_t, int, int, int, int) override {}
  void reserved17(uint32_t, int, int, int) override {}
  void reserved18(uint32_t, int, int, int, int, int, int, int) override {}
  // Drawing through the context leaves no entry in draws; only the image's own draw and drawRegion
  // do.
  void drawImage(gr::Image*, const math::float4&, int, int, int, int) override {}
  void reserved20(uint32_t, int, int, int, int) override {}
  // Gives out the stored state itself, so changes made through the reference persist until
  // setRenderState overwrites them.
  gr::RenderState& getRenderState() override { return state_; }
  const Rect& getViewport() const override { return viewport_; }
  gr::SurfaceFormat getSurfaceFormat() const override { return gr::SurfaceFormat(); }
  // Fixed, as resize and setScreenSize do nothing. Keep these sizes in step with viewport_.
  int getWidth() const override { return 800; }
  int getHeight() const override { return 600; }
  int getScreenWidth() const override { return 800; }
  int getScreenHeight() const override { return 600; }
  float getTime() const override { return 0.f; }
  const math::float3x4& getViewTransform() const override { return view_; }
  bool getUserFlag() const override { return false; }
  const math::float4x4& getProjectionTransform() const override { return projection_; }
  const FloatPair& getFloatPair() const override { return pair_; }
  int getPlatform() const override { return PLATFORM_SOFTWARE; }
  int getOrientation() const override { return 0; }
  bool isReady() const override { return true; }
  const lang::String& getShaderPath() const override { return shaderPath_; }
  // The one setter that keeps its value; the others discard theirs, so their getters go on giving
  // the initial answers.
  void setRenderState(const gr::RenderState& state) override { state_ = state; }
  void setViewport(const Rect&) override {}
  void setRenderTarget(gr::Texture*) override {}
  void reserved40(int) override {}
  void setOrientation(int) override {}
  void setFloatPair(const FloatPair&) override {}
  void setViewTransform(const math::float3x4&) override {}
  void setUserFlag(bool) override {}
  void setPerspectiveProjection(float, float, float, float) override {}
  void setIdentityProjection() override {}
  void setProjectionTransform(const math::float4x4&) override {}
  void setTime(float) override {}
  void setShaderPath(const lang::String&) override {}
  void resize(int, int) override {}
  void setScreenSize(int, int) override {}
  void beginScene() override {}
  void endScene() override {}
  void reserved54() override {}
  void present() override {}
  void clear(uint32_t, bool, bool, bool) override {}
  void reserved57(int) override {}
  void flipFrontFace() override {}
  void releaseContext() override {}
  void resumeContext() override {}
  // A default value built on each call, independent of view_ and projection_.
  Transforms getTransforms() const override { return Transforms(); }
  void setTransforms(const Transforms&) override {}

private:
  gr::RenderState state_;
  Rect viewport_ = {0, 0, 800, 600};
  // These members exist because their getters return references, which need an object that
  // outlives the call.
  math::float3x4 view_;
  math::float4x4 projection_;
  FloatPair pair_ = {0.f, 0.f};
  lang::String shaderPath_;
};

} // namespace gametest

#endif
