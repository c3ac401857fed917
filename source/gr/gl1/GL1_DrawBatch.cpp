#include "gr/gl1/GL1_DrawBatch.h"

#include "gr/Image.h"
#include "gr/LockGuard.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/ShaderEndGuard.h"
#include "gr/ShaderPassEndGuard.h"
#include "gr/Texture.h"
#include "gr/VertexFormat.h"
#include "gr/gl1/GL1_Context.h"

namespace gr {

namespace {

// Runs clear when it goes, also while an exception leaves a flush.
struct ClearOnExit {
  GL1_DrawBatch& batch;
  ~ClearOnExit() { batch.clear(); }
};

// Appends a quad's corners as c0 c1 c2 c2 c1 c3, or a line's two ends.
template <class T> void appendElement(lang::Array<T>& to, const T* from, int kind) {
  if (kind == GL1_DrawBatch::LINES) {
    to.add(from[0]);
    to.add(from[1]);
    return;
  }
  static const int order[6] = {0, 1, 2, 2, 1, 3};
  for (int i : order)
    to.add(from[i]);
}

} // namespace

GL1_DrawBatch::GL1_DrawBatch(GL1_Context* context)
    : kind_(TEXTURED_QUADS), context_(context), lineWidth_(1), enabled_(true) {}

GL1_DrawBatch::~GL1_DrawBatch() { clear(); }

bool GL1_DrawBatch::isCompatible(const RenderState& current, int kind, Shader* shader,
                                 Image* image, int lineWidth) const {
  if (isEmpty())
    return true;
  if (kind != kind_ || (kind == LINES && lineWidth != lineWidth_) || image != image_.get() ||
      shader != shader_.get())
    return false;
  const RenderState& s = state_;
  for (int i = 0; i < 4; ++i)
    if (current.clipRect[i] != s.clipRect[i])
      return false;
  return current.reservedFlagA == s.reservedFlagA && current.reservedModeA == s.reservedModeA &&
         current.reservedModeB == s.reservedModeB && current.reservedFlagB == s.reservedFlagB &&
         current.reservedModeC == s.reservedModeC && current.reservedValue == s.reservedValue &&
         current.alphaFactor == s.alphaFactor;
}

void GL1_DrawBatch::add(const math::float4* colours, Shader* shader, int kind,
                        const math::float3* positions, const math::float2* textureCoordinates,
                        Image* image, int lineWidth) {
  if (isEmpty()) {
    kind_ = kind;
    shader_ = shader;
    image_ = image;
    state_ = context_->getRenderState();
    lineWidth_ = lineWidth;
  }
  appendElement(positions_, positions, kind);
  if (textureCoordinates)
    appendElement(textureCoordinates_, textureCoordinates, kind);
  if (colours)
    appendElement(colours_, colours, kind);
}

void GL1_DrawBatch::flush() {
  if (!enabled_ || (!image_ && !shader_))
    return;
  if (kind_ == TEXTURED_QUADS)
    context_->statistics[Context::Statistics::TEXTURED_BATCHES] += 1;
  enabled_ = false;
  ClearOnExit clearOnExit{*this};
  if (!shader_)
    return;

  int count = positions_.size();
  bool textured = textureCoordinates_.size() > 0;
  bool coloured = colours_.size() > 0;
  VertexFormat format;
  format.setDataFormat(VertexFormat::DT_POSITION, VertexFormat::DF_V3_32);
  if (textured)
    format.addTextureCoordinates(VertexFormat::DF_V2_32);
  if (coloured)
    format.setDataFormat(VertexFormat::DT_DIFFUSE, VertexFormat::DF_V4_8);
  lang::Ptr<Primitive> primitive = context_->getDynamicPrimitive(
      kind_ == LINES ? Primitive::PRIM_LINE : Primitive::PRIM_TRI, format, count, 0);
  {
    LockGuard lock(primitive, Primitive::LOCK_WRITE);
    primitive->setVertexData(VertexFormat::DT_POSITION, 0, positions_.data(),
                             VertexFormat::DF_V3_32, count);
    // Each array is given only as far as the positions reach.
    if (textured)
      primitive->setVertexData(VertexFormat::DT_TEX0, 0, textureCoordinates_.data(),
                               VertexFormat::DF_V2_32,
                               textureCoordinates_.size() < count ? textureCoordinates_.size()
                                                                  : count);
    if (coloured)
      primitive->setVertexData(VertexFormat::DT_DIFFUSE, 0, colours_.data(),
                               VertexFormat::DF_V4_32,
                               colours_.size() < count ? colours_.size() : count);
    primitive->setVertexRangeBegin(0);
    primitive->setVertexRangeEnd(count);
  }

  context_->applyClipRect(state_.clipRect);
  context_->setIdentityProjection();
  Shader* shader = shader_;
  if (kind_ == LINES)
    shader->setFloat("LINE_WIDTH", float(lineWidth_));
  shader->setFloat("ALPHA_FACTOR", state_.alphaFactor);
  if (image_)
    shader->setTexture("BASEMAP", image_->getTexture());
  primitive->setShader(shader);
  {
    math::float4x4 identity;
    identity.setIdentity();
    int passes = shader->begin();
    ShaderEndGuard endGuard(shader);
    shader->setMatrix(Shader::PARAM_WORLDTM, identity);
    shader->setMatrix(Shader::PARAM_VIEWTM, identity);
    for (int pass = 0; pass < passes; ++pass) {
      ShaderPassEndGuard passGuard(shader);
      shader->beginPass(pass);
      primitive->render();
    }
  }
  // The shader is shared: it keeps no pointer to a texture that may go.
  if (image_)
    shader->setTexture("BASEMAP", nullptr);
  // The cached primitive keeps no counted reference to the shader.
  primitive->setShader(nullptr);
}

void GL1_DrawBatch::clear() {
  enabled_ = false;
  positions_.clear();
  textureCoordinates_.clear();
  colours_.clear();
  // Let go only after the members are empty: the image's destructor asks
  // whether the batch still refers to it.
  lang::Ptr<Image> image = image_;
  lang::Ptr<Shader> shader = shader_;
  image_.reset();
  shader_.reset();
  image.reset();
  shader.reset();
  enabled_ = true;
}

} // namespace gr
