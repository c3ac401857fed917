/*
 * Implements the rendering context on fixed-function OpenGL: it owns the window's GL surface and
 * keeps the transforms, viewport, orientation and render target. Callers work with logical
 * rectangles measured from the top left, which toDeviceRect turns into OpenGL's bottom-left
 * coordinates for the current orientation or target. State changes go mostly through cached
 * setters, and calls that affect geometry already batched flush the batch first. World and view
 * matrices are just stored until applyWorldViewTransform loads their product, while the projection
 * is loaded at once.
 */
#include "gr/gl1/GL1_Context.h"

#include "gr/GraphicsException.h"
#include "gr/SurfaceFormat.h"
#include "gr/Texture.h"
#include "gr/gl1/GL1_StateCache.h"
#include "lang/Debug.h"
#include "lang/Format.h"
#include "math/float3x3.h"
#include "platform/GLSurface.h"
#include "platform/Window.h"

#include <cmath>

namespace gr {

using gl1::gl;

namespace {

// A rotation about Z: the axis-angle matrix, no translation.
math::float4x4 rotationZ(float angle) {
  math::float3x3 r;
  r.setRotation(math::float3(0.f, 0.f, 1.f), angle);
  math::float4x4 m;
  m.setIdentity();
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      m(i, k) = r(i, k);
  return m;
}

const float pi = 3.14159265358979f;
const math::float4x4 identity = math::float4x4().setIdentity();
// Built from identity, which must stay defined above it: objects in one source file are
// initialised in order of definition. The index is the orientation in quarter turns.
const math::float4x4 rotations[4] = {identity, rotationZ(-pi / 2.f), rotationZ(pi),
                                     rotationZ(pi / 2.f)};

} // namespace

GL1_Context::GL1_Context(platform::Window& window, int orientation)
    : surfaceShadowing_(false), backBufferWidth_(0), backBufferHeight_(0), screenWidth_(0),
      screenHeight_(0), frontFace_(GL_CW), userFlag_(false), worldViewDirty_(false),
      orientation_(orientation >= 0 && orientation <= 3 ? orientation : 0), renderTarget_(nullptr),
      time_(0.f) {
  world_.setIdentity();
  view_.setIdentity();
  projection_.setIdentity();
  givenProjection_.setIdentity();
  worldView_.setIdentity();
  viewTransform_.setIdentity();
  // A wide placeholder range until resize sets the first real viewport.
  viewport_[0] = viewport_[1] = -32000;
  viewport_[2] = viewport_[3] = 32000;
  floatPair_[0] = 1.f;
  floatPair_[1] = 0.f;

  // The window was made with its pixel format, so there is none to choose or
  // set here. A context that cannot be made reports as one not made current;
  // there is no system error code to give.
  surface_.reset(window.createGLSurface());
  // The surface must be current before gl.init, because glewInit queries the current context, and
  // before any other GL call below.
  if (!surface_ || !surface_->makeCurrent())
    throwGraphicsException(
        GraphicsException(lang::Format("wglMakeCurrent failed with code {0}", 0u)));
  // A fresh OpenGL context: the cache may still hold an earlier one's state.
  restoreStateCache();
  int result = gl.init();
  if (result != 0)
    throwGraphicsException(GraphicsException(
        lang::Format("glewInit failed! Reason: {0}", gl1::initErrorString(result))));

  platform::Rect client = window.getClientRect();
  resize(client.width(), client.height());
  screenWidth_ = client.width();
  screenHeight_ = client.height();
  setOrientation(orientation_);
  surface_->setSwapInterval(1);
  // Alpha writes are switched off here, so drawing and clearing leave the alpha of the framebuffer
  // as it is while this mask stands.
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}

// The release calls come while the surface still exists, as GL objects can be deleted only with
// their context; the state cache is reset once the surface is gone.
GL1_Context::~GL1_Context() {
  releaseBatchAndTextures();
  releaseShadersAndPrimitives();
  surface_.reset();
  resetStateCache();
}

CubeTexture* GL1_Context::createCubeTexture(const lang::String&) {
  throwGraphicsException(GraphicsException(lang::Format("Cube textures not supported")));
}

SurfaceFormat GL1_Context::getSurfaceFormat() const { return SurfaceFormat(SurfaceFormat::R5G6B5); }

int GL1_Context::getWidth() const { return logicalWidth(); }

int GL1_Context::getHeight() const { return logicalHeight(); }

// Takes left, top, right, bottom and gives x, y, width, height with y counted from the bottom.
// With orientation 0 and a back buffer 600 high, {10, 20, 110, 70} becomes {10, 530, 100, 50}.
void GL1_Context::toDeviceRect(const Rect& r, int out[4]) const {
  int w = getWidth();
  int h = getHeight();
  int bh = backBufferHeight_;
  // A render target is never rotated: its own height is used for the flip and the orientation is
  // ignored.
  if (renderTarget_) {
    out[0] = r[0];
    out[1] = renderTarget_->getHeight() - r[3];
    out[2] = r[2] - r[0];
    out[3] = r[3] - r[1];
    return;
  }
  switch (orientation_) {
  // A quarter turn swaps the two axes, so width and height change places. With h = 480 and bh =
  // 800, {10, 20, 110, 70} becomes {410, 690, 50, 100}.
  case 1:
    out[0] = h - r[3];
    out[1] = bh - r[2];
    out[2] = r[3] - r[1];
    out[3] = r[2] - r[0];
    break;
  case 2:
    out[0] = w - r[2];
    out[1] = bh - h + r[1];
    out[2] = r[2] - r[0];
    out[3] = r[3] - r[1];
    break;
  case 3:
    out[0] = r[1];
    out[1] = bh - w + r[0];
    out[2] = r[3] - r[1];
    out[3] = r[2] - r[0];
    break;
  default:
    out[0] = r[0];
    out[1] = bh - r[3];
    out[2] = r[2] - r[0];
    out[3] = r[3] - r[1];
    break;
  }
}

void GL1_Context::applyClipRect(const Rect& rect) {
  int d[4];
  toDeviceRect(rect, d);
  // The scissor test stays enabled after this call.
  enableCached(GL_SCISSOR_TEST);
  setScissorCached(d[0], d[1], d[2], d[3]);
}

void GL1_Context::setViewport(const Rect& rect) {
  // Batched geometry has to be drawn with the old viewport. The flush happens even if the
  // rectangle is then refused.
  flushBatch();
  // OpenGL refuses a negative size; such a rectangle is not taken.
  if (rect[2] < rect[0] || rect[3] < rect[1])
    return;
  // The logical rectangle is kept, not the device one that goes to OpenGL.
  for (int i = 0; i < 4; ++i)
    viewport_[i] = rect[i];
  int d[4];
  toDeviceRect(rect, d);
  setViewportCached(d[0], d[1], d[2], d[3]);
}

void GL1_Context::setRenderTarget(Texture* target) {
  flushBatch();
  // Set before setViewport, because toDeviceRect reads it to choose between target and window
  // coordinates.
  renderTarget_ = target;
  if (gl.framebufferObject)
    gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, target ? framebufferOf(target) : 0);
  Rect r = {0, 0, target ? target->getWidth() : getWidth(),
            target ? target->getHeight() : getHeight()};
  setViewport(r);
}

void GL1_Context::setOrientation(int quarterTurns) {
  if (quarterTurns == orientation_ || quarterTurns < 0 || quarterTurns > 3)
    return;
  orientation_ = quarterTurns;
  // Marks the derived clip scale as stale, as the logical size may change with the orientation;
  // resize does the same.
  clipScale_.made = false;
  Rect r = {0, 0, getWidth(), getHeight()};
  setViewport(r);
}

void GL1_Context::setFloatPair(const FloatPair& pair) {
  floatPair_[0] = pair[0];
  floatPair_[1] = pair[1];
}

void GL1_Context::setPerspectiveProjection(float fieldOfView, float front, float back,
                                           float aspect) {
  math::float4x4 m;
  m.setPerspectiveProjection(fieldOfView, front, back, aspect);
  setProjectionTransform(m);
}

void GL1_Context::setIdentityProjection() { setProjectionTransform(identity); }

void GL1_Context::setProjectionTransform(const math::float4x4& projection) {
  // The matrix is kept as given, without the rotation, so that getTransforms followed by
  // setTransforms does not rotate twice.
  givenProjection_ = projection;
  selectMatrixCached(GL_PROJECTION);
  // Target and orientation are read at the time of this call, so the projection must be set after
  // they change. The rotation stands on the left and thus acts after the projection, turning the
  // finished picture.
  if (!renderTarget_ && orientation_ != 0)
    projection_ = rotations[orientation_] * projection;
  else
    projection_ = projection;
  loadMatrixCached(projection_);
}

const math::float4x4& GL1_Context::rotationOf(int orientation) {
  return rotations[orientation >= 0 && orientation <= 3 ? orientation : 0];
}

void GL1_Context::resize(int width, int height) {
  if (width == backBufferWidth_ && height == backBufferHeight_)
    return;
  backBufferWidth_ = width;
  backBufferHeight_ = height;
  clipScale_.made = false;
  Rect r = {0, 0, getWidth(), getHeight()};
  setViewport(r);
}

void GL1_Context::setScreenSize(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
}

void GL1_Context::present() {
  flushBatch();
  surface_->swapBuffers();
}

void GL1_Context::clear(uint32_t colour, bool clearColour, bool clearDepth, bool clearStencil) {
  flushBatch();
  // glClear obeys the scissor rectangle, so the clear is confined to the clip rectangle of the
  // render state.
  applyClipRect(renderState_.clipRect);
  GLbitfield mask = 0;
  if (clearColour) {
    float rgba[4];
    // The packed colour becomes four floats through the format converter; A32B32G32R32F puts red
    // first and alpha last, the order the clear colour call takes.
    SurfaceFormat::copyPixels(rgba, &colour, SurfaceFormat::A32B32G32R32F, SurfaceFormat::A8R8G8B8,
                              SurfaceFormat::UNKNOWN, nullptr, 1);
    setClearColorCached(rgba[0], rgba[1], rgba[2], rgba[3]);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (clearDepth) {
    // glClear leaves the depth buffer untouched while depth writes are masked off, so they are
    // enabled first.
    setDepthMaskCached(true);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (clearStencil)
    mask |= GL_STENCIL_BUFFER_BIT;
  if (mask)
    gl.Clear(mask);
  // Depth writes end up off after a depth clear; code that draws next has to set the mask it
  // needs.
  if (clearDepth && stateCache().depthMask)
    setDepthMaskCached(false);
}

void GL1_Context::flipFrontFace() {
  // The pending batch was built for the old winding and must be drawn before it flips; a second
  // call restores the first state.
  flushBatch();
  frontFace_ = frontFace_ == GL_CW ? GL_CCW : GL_CW;
  setFrontFaceCached(frontFace_);
}

void GL1_Context::setWorldMatrix(const math::float4x4& world) {
  world_ = world;
  // Only marks the product as stale, so setting both world and view costs one multiplication
  // later.
  worldViewDirty_ = true;
}

void GL1_Context::setViewMatrix(const math::float4x4& view) {
  view_ = view;
  worldViewDirty_ = true;
}

Context::Transforms GL1_Context::getTransforms() const {
  Transforms t;
  t.world = world_;
  t.view = view_;
  t.projection = givenProjection_;
  return t;
}

void GL1_Context::setTransforms(const Transforms& transforms) {
  setWorldMatrix(transforms.world);
  setViewMatrix(transforms.view);
  setProjectionTransform(transforms.projection);
}

// Loads world-view combined with a scale (x) and an offset (y, z, w) applied to the vertex
// position first. With scaleBias (0.5, 10, 0, 0) a position x of 4 becomes 4 * 0.5 + 10 = 12
// before world and view act. worldView_ itself stays unscaled for the next call.
void GL1_Context::applyWorldViewTransform(const math::float4& scaleBias) {
  if (worldViewDirty_) {
    worldView_ = view_ * world_;
    worldViewDirty_ = false;
  }
  math::float4x4 m = worldView_;
  float s = scaleBias.x;
  if (s != 1.f)
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k)
        m(i, k) *= s;
  // The offset runs through the unscaled columns of worldView_; using m here would multiply it by
  // the scale too.
  for (int i = 0; i < 4; ++i)
    m(i, 3) = worldView_(i, 0) * scaleBias.y + worldView_(i, 1) * scaleBias.z +
              worldView_(i, 2) * scaleBias.w + worldView_(i, 3);
  selectMatrixCached(GL_MODELVIEW);
  loadMatrixCached(m);
}

GL1_Context* GL1_createContext(platform::Window& window, int orientation) {
  GL1_Context* context = new GL1_Context(window, orientation);
  // If the constructor throws, new frees the memory by itself; this block covers a failure after
  // construction, when the destructor must run to release the GL surface.
  try {
    GL1_createShaderTemplates(*context);
  } catch (...) {
    delete context;
    throw;
  }
  return context;
}

} // namespace gr
