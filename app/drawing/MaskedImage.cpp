/*
 * Builds rotated quads in clip space on the CPU and draws them in one batch with a two-texture
 * shader. Each add turns a sprite's corners by the current render state and appends six vertices
 * to three parallel arrays; flush copies these into a dynamic primitive, renders it and empties
 * them. Only one image and one sheet are remembered, so a batch should not mix them. Without a
 * shader add still queues and flush just clears.
 */
#include "drawing/MaskedImage.h"

#include "game/Sprite.h"
#include "game/SpriteSheet.h"
#include "gr/Context.h"
#include "gr/Image.h"
#include "gr/LockGuard.h"
#include "gr/Primitive.h"
#include "gr/RenderState.h"
#include "gr/Shader.h"
#include "gr/ShaderEndGuard.h"
#include "gr/ShaderPassEndGuard.h"
#include "gr/Texture.h"
#include "gr/VertexFormat.h"
#include "io/PathName.h"
#include "math/float4x4.h"

#include <algorithm>

namespace {

const char* shaderName(int platform) {
  switch (platform) {
  case gr::Context::PLATFORM_OPENGL_ES11:
  case gr::Context::PLATFORM_OPENGL1:
    return "sprite-straightalpha";
  case gr::Context::PLATFORM_OPENGL_ES20:
  case gr::Context::PLATFORM_OPENGL20:
    return "2d-sprite-alpha-masked";
  default:
    return nullptr;
  }
}

} // namespace

MaskedImage::MaskedImage(gr::Context* context)
    : context_(context), image_(nullptr), maskImage_(nullptr) {
  if (const char* name = shaderName(context->getPlatform()))
    shader_ = context->createShader(io::PathName(context->getShaderPath(), name).path(), 0);
}

MaskedImage::~MaskedImage() {}

void MaskedImage::add(const game::Sprite& sprite, float x, float y, gr::Image* image) {
  gr::Image* mask = sprite.sheet() ? sprite.sheet()->image() : nullptr;
  gr::Texture* texture = image ? image->getTexture() : nullptr;
  gr::Texture* maskTexture = mask ? mask->getTexture() : nullptr;
  // The image and mask texture sizes are divisors further down, so zero must not get past this
  // point.
  if (!texture || !maskTexture || image->getWidth() <= 0 || image->getHeight() <= 0 ||
      maskTexture->getWidth() <= 0 || maskTexture->getHeight() <= 0)
    return;

  const gr::RenderState& rs = context_->getRenderState();
  const float w = sprite.width(), h = sprite.height();
  // The centre of rotation in drawing units, shifted by the camera. When the render state holds
  // this sprite's own pivot, as after GameScene::turn, the two pivots cancel and x0 is x +
  // translationX.
  const float x0 = (x - sprite.pivotX()) + rs.pivotX + rs.translationX;
  const float y0 = (y - sprite.pivotY()) + rs.pivotY + rs.translationY;
  // Factors from drawing units to clip space, which runs from -1 to 1. On a screen 800 wide at
  // scale 1, x 400 becomes 400 * 2 / 800 - 1 = 0. The y factor is negative because the top row, y
  // 0, must land on +1.
  const float sx = 2.f * rs.scaleX / float(context_->getWidth());
  const float sy = -2.f * rs.scaleY / float(context_->getHeight());

  // Corners top-left, top-right, bottom-left, bottom-right, turned about the
  // render-state pivot.
  const float ax[4] = {-rs.pivotX, w - rs.pivotX, -rs.pivotX, w - rs.pivotX};
  const float ay[4] = {-rs.pivotY, -rs.pivotY, h - rs.pivotY, h - rs.pivotY};
  float dx[4], dy[4], cx[4], cy[4];
  for (int i = 0; i < 4; ++i) {
    // dx and dy stay free of translation and scale, since the image coordinates below need the
    // plain offsets; only cx and cy are in clip space.
    dx[i] = rs.m00 * ax[i] + rs.m10 * ay[i];
    dy[i] = rs.m01 * ax[i] + rs.m11 * ay[i];
    cx[i] = (x0 + dx[i]) * sx - 1.f;
    cy[i] = (y0 + dy[i]) * sy + 1.f;
  }
  // The box around the turned corners decides visibility, so an object that covers the screen with
  // all its corners outside is still queued.
  const float left = std::min(std::min(cx[0], cx[1]), std::min(cx[2], cx[3]));
  const float right = std::max(std::max(cx[0], cx[1]), std::max(cx[2], cx[3]));
  const float low = std::min(std::min(cy[0], cy[1]), std::min(cy[2], cy[3]));
  const float high = std::max(std::max(cy[0], cy[1]), std::max(cy[2], cy[3]));
  if (right < -1.f || high < -1.f || left >= 1.f || low >= 1.f)
    return;

  image_ = image;
  maskImage_ = mask;
  const float iw = float(image->getWidth()), ih = float(image->getHeight());
  // Image coordinates per drawing unit. With image and texture both 256 wide su is 1/256, so u
  // grows by 1 every 256 units.
  const float su = float(texture->getWidth()) / (iw * iw);
  const float sv = float(texture->getHeight()) / (ih * ih);
  const float tw = float(maskTexture->getWidth()), th = float(maskTexture->getHeight());
  // The sprite's rectangle as fractions of the sheet's texture: x 64 and width 32 in a texture 256
  // wide give 0.25 to 0.375.
  const float mu[2] = {sprite.x() / tw, (sprite.x() + w) / tw};
  const float mv[2] = {sprite.y() / th, (sprite.y() + h) / th};
  // Two triangles sharing the edge between corners 1 and 2. In a corner number bit 0 means right
  // and bit 1 means bottom, which is how the mask coordinates are picked: corner 2 takes mu[0] and
  // mv[1].
  static const int order[6] = {0, 1, 2, 2, 1, 3};
  for (int corner : order) {
    positions_.add(math::float4(cx[corner], cy[corner], 0.001f, 1.f));
    // Takes the position without the camera's translation and scale, so the material does not
    // slide over an object when the camera moves.
    imageCoords_.add(math::float4((x + dx[corner]) * su, (y + dy[corner]) * sv, 0.f, 0.f));
    maskCoords_.add(math::float4(mu[corner & 1], mv[corner >> 1], 0.f, 0.f));
  }
}

void MaskedImage::flush() {
  const int count = positions_.size();
  if (count == 0)
    return;
  gr::Shader* shader = shader_;
  if (shader) {
    // The textures are given before begin, which binds them.
    shader->setTexture("BASEMAP", image_->getTexture());
    shader->setTexture("BASEMAP1", maskImage_->getTexture());
    // Read now and not in add, so one alpha factor applies to the whole batch.
    shader->setFloat("ALPHA_FACTOR", context_->getRenderState().alphaFactor);
    shader->setMatrix("PROJTM", context_->getProjectionTransform());
    int passes = shader->begin();
    gr::ShaderEndGuard endGuard(shader);

    gr::VertexFormat format;
    format.setDataFormat(gr::VertexFormat::DT_POSITION, gr::VertexFormat::DF_V3_32);
    format.addTextureCoordinates(gr::VertexFormat::DF_V2_32);
    format.addTextureCoordinates(gr::VertexFormat::DF_V2_32);
    lang::Ptr<gr::Primitive> primitive =
        context_->getDynamicPrimitive(gr::Primitive::PRIM_TRI, format, count, 0);
    // Without a primitive nothing is drawn, but the queue is still emptied below and cannot grow
    // from frame to frame.
    if (primitive) {
      {
        // The inner scope ends the lock before the primitive is rendered.
        gr::LockGuard lock(primitive, gr::Primitive::LOCK_WRITE);
        primitive->setPositions(0, positions_.data(), count);
        primitive->setTexCoords(0, 0, imageCoords_.data(), count);
        primitive->setTexCoords(0, 1, maskCoords_.data(), count);
        primitive->setVertexRangeBegin(0);
        // The range counts vertices, not objects: two queued objects give 0 to 12.
        primitive->setVertexRangeEnd(count);
      }
      context_->setIdentityProjection();
      primitive->setShader(shader);
      // The positions are in clip space already, so the world and view transforms must leave them
      // unchanged.
      math::float4x4 identity;
      identity.setIdentity();
      shader->setMatrix(gr::Shader::PARAM_WORLDTM, identity);
      shader->setMatrix(gr::Shader::PARAM_VIEWTM, identity);
      for (int pass = 0; pass < passes; ++pass) {
        gr::ShaderPassEndGuard passGuard(shader);
        shader->beginPass(pass);
        primitive->render();
      }
    }
  }
  positions_.clear();
  imageCoords_.clear();
  maskCoords_.clear();
  image_ = nullptr;
  maskImage_ = nullptr;
  if (shader) {
    // The shader keeps no pointer to images that may go before the next flush.
    shader->setTexture("BASEMAP", nullptr);
    shader->setTexture("BASEMAP1", nullptr);
  }
}
