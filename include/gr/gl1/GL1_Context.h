#ifndef GR_GL1_GL1_CONTEXT_H
#define GR_GL1_GL1_CONTEXT_H

#include "gr/Context.h"
#include "gr/RenderState.h"
#include "gr/gl1/GL.h"
#include "gr/gl1/GL1_DrawBatch.h"
#include "gr/gl1/GL1_Primitive.h"
#include "gr/gl1/GL1_Shader_Default.h"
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

class GL1_Image;
class GL1_Texture;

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
  Transforms getTransforms() const override;
  void setTransforms(const Transforms& transforms) override;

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

  // Shaders and primitives
  // The 2-D shaders, made from the shader path on first use: opaque and
  // translucent lines and rectangles, textured quads without and with alpha.
  Shader* getSpritePlainShader();
  Shader* getSpriteAlphaPlainShader();
  Shader* getSpriteShader();
  Shader* getSpriteAlphaShader();
  // The built-in shader templates in search order.
  lang::Array<lang::Ptr<GL1_Shader_Default>>& shaderTemplates() { return shaderTemplates_; }
  // Every live primitive of this context registers here for its lifetime.
  void addPrimitive(GL1_Primitive* primitive);
  void removePrimitive(GL1_Primitive* primitive);
  // Lets go of the 2-D shaders, dynamic primitives and templates, and
  // detaches every shader and primitive still held elsewhere; run while the
  // OpenGL context is still current.
  void releaseShadersAndPrimitives();
  // End of shaders and primitives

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
  math::float4x4 givenProjection_; // before the orientation's turn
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

  // Shaders and primitives
  Shader* cachedShader(lang::Ptr<Shader>& slot, const char* name);
  lang::Array<lang::Ptr<GL1_Shader_Default>> shaderTemplates_;
  lang::Array<lang::Ptr<GL1_Primitive>> dynamicPrimitives_;
  lang::Array<GL1_Primitive*> primitives_; // not counted
  lang::Ptr<Shader> spritePlainShader_;
  lang::Ptr<Shader> spriteAlphaPlainShader_;
  lang::Ptr<Shader> spriteShader_;
  lang::Ptr<Shader> spriteAlphaShader_;
  // End of shaders and primitives

  // 2-D batch, textures and images
public:
  // The bounding box of the points' x and y overlaps the clip square:
  // max x >= -1, max y >= -1, min x < 1 and min y < 1.
  static bool intersectsClipSpace(int n, const math::float3* vertices);
  // Transforms n points, relative to the draw origin (x, y), by the current
  // render state: clip receives clip-space positions at z 0.001, logical
  // (when not null) the logical positions before the clip mapping. False,
  // with nothing written, while the logical screen has no area.
  bool transformToClipSpace(float x, float y, int n, const math::float2* points,
                            math::float3* clip, math::float2* logical) const;
  // The image draws: a width x height textured quad of image at (x, y) with
  // the texture coordinates (u, v) of the corners top-left, top-right,
  // bottom-left, bottom-right, 8 floats (null for none); screen-aligned while
  // the render state's angle is 0.
  void drawImageQuad(GL1_Image* image, float x, float y, float width, float height,
                     const float* textureCoordinates);
  // getSpriteAlphaShader for alpha, else getSpriteShader; a shader already
  // made is answered inline.
  Shader* imageShader(bool alpha) {
    Shader* made = alpha ? spriteAlphaShader_.get() : spriteShader_.get();
    return made ? made : alpha ? getSpriteAlphaShader() : getSpriteShader();
  }
  GL1_DrawBatch& drawBatch() { return drawBatch_; }
  // Every live texture made by this context, in creation order.
  const lang::Array<GL1_Texture*>& textures() const { return textures_; }
  // Forgets every occurrence of texture; its destructor calls it.
  void removeTexture(GL1_Texture* texture);
  // Empties the 2-D batch without drawing and detaches the textures still
  // held elsewhere; run while the OpenGL context is still current.
  void releaseBatchAndTextures();
  // Texture uploads keep CPU copies while on (nothing in the game turns it on).
  void setSurfaceShadowing(bool on) { surfaceShadowing_ = on; }

private:
  // The clip mapping's factors kx = 2 sx / W and ky = -2 sy / H on the
  // W x H logical screen, kept for the scale they were made for until the
  // logical screen changes.
  struct ClipScale {
    float scaleX, scaleY;
    float kx, ky;
    bool made; // false: to be made again
  };
  // The factors for the state's scale; null while the logical screen has no area.
  const ClipScale* clipScaleFor(const RenderState& s) const {
    ClipScale& c = clipScale_;
    if (!c.made || s.scaleX != c.scaleX || s.scaleY != c.scaleY) {
      int w = logicalWidth(), h = logicalHeight();
      if (w <= 0 || h <= 0)
        return nullptr;
      c = ClipScale{s.scaleX, s.scaleY, 2.f * s.scaleX / float(w), -2.f * s.scaleY / float(h),
                    true};
    }
    return &c;
  }
  // drawImageQuad while the render state's angle is not 0.
  void drawTransformedImageQuad(GL1_Image* image, float x, float y, float width, float height,
                                const float* textureCoordinates);
  // addImageQuad of the screen-aligned quad with the clip-space edges left,
  // top, right and bottom.
  void addAlignedImageQuad(GL1_Image* image, float left, float top, float right, float bottom,
                           const float* textureCoordinates);
  // Counts and adds the textured quad of image with the clip-space corners
  // clip to the batch, drawn with imageShader; the batch is flushed first
  // when the quad may not join it.
  void addImageQuad(GL1_Image* image, const math::float3* clip, const float* textureCoordinates);
  // getWidth and getHeight without the virtual call.
  int logicalWidth() const { return (orientation_ & 1) ? backBufferHeight_ : backBufferWidth_; }
  int logicalHeight() const { return (orientation_ & 1) ? backBufferWidth_ : backBufferHeight_; }
  // Adds n to a statistics counter, saturating instead of wrapping.
  void addToStatistics(int counter, std::uint64_t n);

  lang::Array<GL1_Texture*> textures_; // not counted
  GL1_DrawBatch drawBatch_{this};
  mutable ClipScale clipScale_{1.f, 1.f, 0.f, 0.f, false};
  // End of 2-D batch, textures and images
};

// Makes the context on the main window; hold the result in a lang::Ptr.
GL1_Context* GL1_createContext(platform::Window& window, int orientation);

} // namespace gr

#endif
