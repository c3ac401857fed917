#ifndef GR_GL1_GL1_CONTEXT_H
#define GR_GL1_GL1_CONTEXT_H

#include "gr/Context.h"
#include "gr/RenderState.h"
#include "gr/gl1/GL.h"
#include "lang/Array.h"
#include "lang/String.h"
#include "math/float3x4.h"
#include "math/float4.h"
#include "math/float4x4.h"

#include <memory>

namespace platform {
class GLSurface;
class Window;
} // namespace platform

namespace gr {

// The rendering context on OpenGL 1.x. Its OpenGL context is current on the
// creating thread from construction to destruction. Every state change goes
// through the state cache (gr/gl1/GL1_StateCache.h).
class GL1_Context : public Context {
public:
  // Makes an OpenGL context on window and turns the logical screen by
  // orientation quarter turns (0 to 3; others count as 0). Throws
  // GraphicsException when no OpenGL context can be made or the entry points
  // cannot be loaded.
  GL1_Context(platform::Window& window, int orientation);
  ~GL1_Context() override;

  Shader* createShader(const lang::String& name, int extra) override;
  Palette* createPalette(int entries) override;
  Texture* createTexture(int width, int height, int extraMipLevels, const SurfaceFormat& format,
                         int extra, int flags) override;
  Texture* createTexture(const lang::String& fileName) override;
  CubeTexture* createCubeTexture(const lang::String& fileName) override;
  Image* createImage(int width, int height, int extraMipLevels, const SurfaceFormat& format,
                     int extra) override;
  Image* createImage(const lang::String& fileName) override;
  Primitive* createPrimitive(int primitiveType, const VertexFormat& format, int vertices,
                             int indices, int usage) override;
  Primitive* getDynamicPrimitive(int primitiveType, const VertexFormat& format, int vertices,
                                 int indices) override;
  void reserved10() override {}
  void reserved11() override {}

  void reserved12(uint32_t, int, int, int) override {}
  void drawLine(uint32_t colour, int x0, int y0, int x1, int y1, int width) override;
  void reserved14(uint32_t, int, int, int, int) override {}
  void reserved15(uint32_t, int, int, int, int, int, int) override {}
  void fillRect(uint32_t colour, int x, int y, int width, int height) override;
  void reserved17(uint32_t, int, int, int) override {}
  void reserved18(uint32_t, int, int, int, int, int, int, int) override {}
  void drawImage(Image* image, const math::float4& mapping, int x, int y, int width,
                 int height) override;
  void reserved20(uint32_t, int, int, int, int) override {}

  RenderState& getRenderState() override { return renderState_; }
  const Rect& getViewport() const override { return viewport_; }
  SurfaceFormat getSurfaceFormat() const override;
  int getWidth() const override;
  int getHeight() const override;
  int getScreenWidth() const override { return screenWidth_; }
  int getScreenHeight() const override { return screenHeight_; }
  float getTime() const override { return time_; }
  const math::float3x4& getViewTransform() const override { return viewTransform_; }
  bool getUserFlag() const override { return userFlag_; }
  const math::float4x4& getProjectionTransform() const override { return projection_; }
  const FloatPair& getFloatPair() const override { return floatPair_; }
  int getPlatform() const override { return PLATFORM_OPENGL1; }
  int getOrientation() const override { return orientation_; }
  bool isReady() const override { return true; }
  const lang::String& getShaderPath() const override { return shaderPath_; }

  void setRenderState(const RenderState& state) override { renderState_ = state; }
  void setViewport(const Rect& rect) override;
  void setRenderTarget(Texture* target) override;
  void reserved40(int) override {}
  void setOrientation(int quarterTurns) override;
  void setFloatPair(const FloatPair& pair) override;
  void setViewTransform(const math::float3x4& transform) override { viewTransform_ = transform; }
  void setUserFlag(bool flag) override { userFlag_ = flag; }
  void setPerspectiveProjection(float fieldOfView, float front, float back, float aspect) override;
  void setIdentityProjection() override;
  void setProjectionTransform(const math::float4x4& projection) override;
  void setTime(float seconds) override { time_ = seconds; }
  void setShaderPath(const lang::String& path) override { shaderPath_ = path; }
  void resize(int width, int height) override;
  void setScreenSize(int width, int height) override;
  void beginScene() override {}
  void endScene() override {}
  void reserved54() override {}
  void present() override;
  void clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) override;
  void reserved57(int) override {}
  void flipFrontFace() override;
  void releaseContext() override;
  void resumeContext() override;

  // The OpenGL window rectangle (x, y, width, height; bottom-left origin) of
  // a logical rectangle, in the current render target or the back buffer.
  void toDeviceRect(const Rect& rect, int out[4]) const;
  // Enables the scissor test with the device rectangle of rect.
  void applyClipRect(const Rect& rect);
  // Loads the model-view matrix for a shader pass: view x world applied to
  // scale x p + (bias x, bias y, bias z), with scaleBias = (scale, bias).
  void applyWorldViewTransform(const math::float4& scaleBias);

  // The world and view matrices of the shaders' WORLDTM and VIEWTM parameters.
  void setWorldMatrix(const math::float4x4& world);
  void setViewMatrix(const math::float4x4& view);
  const math::float4x4& getWorldMatrix() const { return world_; }
  const math::float4x4& getViewMatrix() const { return view_; }

  // Draws and empties the pending 2-D batch.
  void flushBatch();

  // Texture uploads keep CPU copies that resumeContext replays.
  bool getSurfaceShadowing() const { return surfaceShadowing_; }
  math::float4& cameraPosition() { return cameraPosition_; }
  lang::Array<math::float4x4>& boneMatrices() { return boneMatrices_; }
  lang::Array<char>& sortScratch() { return sortScratch_; }
  Texture* getRenderTarget() const { return renderTarget_; }
  GLenum getFrontFace() const { return frontFace_; }

  // The rotation for an orientation: about Z by -pi/2, pi and pi/2 for 1 to 3,
  // the identity for 0.
  static const math::float4x4& rotationOf(int orientation);

private:
  // The framebuffer object that draws into target.
  static GLuint framebufferOf(Texture* target);

  bool surfaceShadowing_;
  lang::Array<math::float4x4> boneMatrices_;
  math::float4 cameraPosition_;
  lang::Array<char> sortScratch_;
  RenderState renderState_;
  math::float4x4 world_;
  math::float4x4 view_;
  math::float4x4 projection_;
  math::float4x4 worldView_;
  math::float3x4 viewTransform_;
  Rect viewport_;
  int backBufferWidth_;
  int backBufferHeight_;
  int screenWidth_;
  int screenHeight_;
  GLenum frontFace_;
  bool userFlag_;
  bool worldViewDirty_;
  int orientation_;
  Texture* renderTarget_; // not counted
  float time_;
  FloatPair floatPair_;
  lang::String shaderPath_;
  std::unique_ptr<platform::GLSurface> surface_;
};

// Makes the context on the main window; hold the result in a lang::Ptr.
GL1_Context* GL1_createContext(platform::Window& window, int orientation);

} // namespace gr

#endif
