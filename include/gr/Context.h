#ifndef GR_CONTEXT_H
#define GR_CONTEXT_H

#include "lang/Object.h"
#include "lang/String.h"
#include "math/float3x4.h"
#include "math/float4.h"
#include "math/float4x4.h"

#include <cstdint>

namespace gr {

class CubeTexture;
class Image;
class Palette;
class Primitive;
class RenderState;
class Shader;
class SurfaceFormat;
class Texture;
class VertexFormat;

// The rendering context: the factory of every graphics resource and the
// target of all drawing. 2-D coordinates are logical pixels with the origin
// at the top left; colours are words 0xAARRGGBB. The orientation turns the
// logical screen against the window by quarter turns. Main thread only.
class Context : public lang::Object {
public:
  // Counters that the context keeps and its users read and zero.
  struct Statistics {
    enum Counter {
      VERTICES = 2,         // vertices drawn by primitives
      PRIMITIVES = 3,       // triangles drawn by primitives
      DRAW_CALLS = 4,       // primitive draw calls
      IMAGE_QUADS = 5,      // 2-D image quads submitted
      TEXTURED_BATCHES = 6, // textured 2-D batches drawn
      TEXTURE_BYTES = 7,    // bytes of the textures created
      TEXTURES = 8,         // textures created
      IMAGE_BYTES = 9,      // bytes of the images created
      IMAGES = 10,          // images created
      COUNTERS = 11
    };

    Statistics() { reset(); }
    void reset() {
      for (int32_t& c : counters)
        c = 0;
    }
    int32_t& operator[](int i) { return counters[i]; }
    int32_t operator[](int i) const { return counters[i]; }

    int32_t counters[COUNTERS];
  };

  // What getPlatform answers.
  enum Platform {
    PLATFORM_DIRECTX = 0,
    PLATFORM_OPENGL_ES11 = 1,
    PLATFORM_HANDHELD = 2,
    PLATFORM_SOFTWARE = 3,
    PLATFORM_MOBILE3D = 4,
    PLATFORM_OPENGL_ES20 = 5,
    PLATFORM_OPENGL20 = 6,
    PLATFORM_OPENGL1 = 7,
  };

  // x0, y0, x1, y1: top-left origin, x1 and y1 exclusive.
  typedef int32_t Rect[4];
  typedef float FloatPair[2];

  Statistics statistics;

  ~Context() override {}

  // Resources. Returned objects have no reference yet: hold them in a lang::Ptr.
  virtual Shader* createShader(const lang::String& name, int extra) = 0;
  virtual Palette* createPalette(int entries) = 0;
  virtual Texture* createTexture(int width, int height, int extraMipLevels,
                                 const SurfaceFormat& format, int extra, int flags) = 0;
  virtual Texture* createTexture(const lang::String& fileName) = 0;
  virtual CubeTexture* createCubeTexture(const lang::String& fileName) = 0;
  virtual Image* createImage(int width, int height, int extraMipLevels, const SurfaceFormat& format,
                             int extra) = 0;
  virtual Image* createImage(const lang::String& fileName) = 0;
  virtual Primitive* createPrimitive(int primitiveType, const VertexFormat& format, int vertices,
                                     int indices, int usage) = 0;
  // A scratch primitive at least this large, kept by the context: fill and
  // draw it at once, its contents do not survive the next request.
  virtual Primitive* getDynamicPrimitive(int primitiveType, const VertexFormat& format,
                                         int vertices, int indices) = 0;
  virtual void reserved10() = 0;
  virtual void reserved11() = 0;

  // 2-D drawing, deferred to the batch.
  virtual void reserved12(uint32_t colour, int a, int b, int c) = 0;
  virtual void drawLine(uint32_t colour, int x0, int y0, int x1, int y1, int width) = 0;
  virtual void reserved14(uint32_t colour, int a, int b, int c, int d) = 0;
  virtual void reserved15(uint32_t colour, int a, int b, int c, int d, int e, int f) = 0;
  virtual void fillRect(uint32_t colour, int x, int y, int width, int height) = 0;
  virtual void reserved17(uint32_t colour, int a, int b, int c) = 0;
  virtual void reserved18(uint32_t colour, int a, int b, int c, int d, int e, int f, int g) = 0;
  // The rectangle filled with the image repeated; mapping = (repeat width,
  // repeat height, offset x, offset y) in logical pixels.
  virtual void drawImage(Image* image, const math::float4& mapping, int x, int y, int width,
                         int height) = 0;
  virtual void reserved20(uint32_t colour, int a, int b, int c, int d) = 0;

  // The current 2-D render state; callers change it in place.
  virtual RenderState& getRenderState() = 0;
  // The last viewport given.
  virtual const Rect& getViewport() const = 0;
  virtual SurfaceFormat getSurfaceFormat() const = 0;
  // Logical size.
  virtual int getWidth() const = 0;
  virtual int getHeight() const = 0;
  // The values given to setScreenSize.
  virtual int getScreenWidth() const = 0;
  virtual int getScreenHeight() const = 0;
  // Seconds.
  virtual float getTime() const = 0;
  virtual const math::float3x4& getViewTransform() const = 0;
  virtual bool getUserFlag() const = 0;
  // The projection as last loaded, orientation included.
  virtual const math::float4x4& getProjectionTransform() const = 0;
  virtual const FloatPair& getFloatPair() const = 0;
  virtual int getPlatform() const = 0;
  // Quarter turns, 0 to 3.
  virtual int getOrientation() const = 0;
  // A frame may be drawn.
  virtual bool isReady() const = 0;
  virtual const lang::String& getShaderPath() const = 0;

  virtual void setRenderState(const RenderState& state) = 0;
  virtual void setViewport(const Rect& rect) = 0;
  // Draws into target from now on; null is the back buffer. The caller keeps
  // the texture alive while it is the target.
  virtual void setRenderTarget(Texture* target) = 0;
  virtual void reserved40(int a) = 0;
  virtual void setOrientation(int quarterTurns) = 0;
  virtual void setFloatPair(const FloatPair& pair) = 0;
  virtual void setViewTransform(const math::float3x4& transform) = 0;
  virtual void setUserFlag(bool flag) = 0;
  virtual void setPerspectiveProjection(float fieldOfView, float front, float back,
                                        float aspect) = 0;
  virtual void setIdentityProjection() = 0;
  virtual void setProjectionTransform(const math::float4x4& projection) = 0;
  virtual void setTime(float seconds) = 0;
  virtual void setShaderPath(const lang::String& path) = 0;
  // The back buffer's new size in window pixels.
  virtual void resize(int width, int height) = 0;
  // The monitor's size.
  virtual void setScreenSize(int width, int height) = 0;
  virtual void beginScene() = 0;
  virtual void endScene() = 0;
  virtual void reserved54() = 0;
  // Draws what is pending and shows the frame.
  virtual void present() = 0;
  // Clears the buffers named, inside the render state's clip rectangle only.
  virtual void clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) = 0;
  virtual void reserved57(int a) = 0;
  virtual void flipFrontFace() = 0;
  // Around a loss of the device: frees and restores the resources' device objects.
  virtual void releaseContext() = 0;
  virtual void resumeContext() = 0;

  // What shaders draw with: the world and view matrices of their WORLDTM and
  // VIEWTM parameters, and the projection as last given to
  // setProjectionTransform, before the orientation's turn.
  struct Transforms {
    math::float4x4 world;
    math::float4x4 view;
    math::float4x4 projection;
  };
  virtual Transforms getTransforms() const = 0;
  // Sets all three, the projection turned as setProjectionTransform turns it;
  // with what getTransforms gave, puts back what drawing changed.
  virtual void setTransforms(const Transforms& transforms) = 0;

  // Turns a point in window pixels into logical pixels of the context's
  // orientation.
  static void rotatePoint(int& x, int& y, Context& context);
};

} // namespace gr

#endif
