/*
 * Gathers lines or quads that share shader, image and render state, and draws them together.
 * Callers ask isCompatible, flush if it says no, and then add; the first element added fixes the
 * settings for the rest. flush prepares colours and indices, sets up the shader and calls render
 * once per pass, and clear then empties the batch. The flag enabled_ is off during a flush or
 * clear, so that a nested flush does nothing.
 */
#include "gr/gl1/GL1_DrawBatch.h"

#include "gr/Image.h"
#include "gr/Shader.h"
#include "gr/ShaderEndGuard.h"
#include "gr/ShaderPassEndGuard.h"
#include "gr/Texture.h"
#include "gr/VertexFormat.h"
#include "gr/gl1/GL.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_Primitive.h"
#include "gr/gl1/GL1_StateCache.h"

namespace gr {

using gl1::gl;

namespace {

// Runs clear when it goes, also while an exception leaves a flush.
struct ClearOnExit {
  GL1_DrawBatch& batch;
  ~ClearOnExit() { batch.clear(); }
};

// The most quads that one draw addresses with 16-bit indices.
const int QUADS_PER_DRAW = 65536 / 4;

// Appends a quad's four corners, or a line's two ends.
template <class T> void appendElement(lang::Array<T>& to, const T* from, int kind) {
  to.add(from, kind == GL1_DrawBatch::LINES ? 2 : 4);
}

} // namespace

GL1_DrawBatch::GL1_DrawBatch(GL1_Context* context)
    : kind_(TEXTURED_QUADS), context_(context), lineWidth_(1), enabled_(true) {}

// Whatever is still queued is dropped, not drawn.
GL1_DrawBatch::~GL1_DrawBatch() { clear(); }

// An empty batch accepts anything. Otherwise kind, image, shader and compared state must match,
// and for lines the width too.
bool GL1_DrawBatch::isCompatible(const RenderState& current, int kind, Shader* shader,
                                 Image* image, int lineWidth) const {
  if (isEmpty())
    return true;
  if (kind != kind_ || (kind == LINES && lineWidth != lineWidth_) || image != image_.get() ||
      shader != shader_.get())
    return false;
  return sharesComparedState(current);
}

// Does not check that the element fits the batch; that is the caller's part, through isCompatible.
// Positions are required, while colours and texture coordinates may be null.
void GL1_DrawBatch::add(const math::float4* colours, Shader* shader, int kind,
                        const math::float3* positions, const math::float2* textureCoordinates,
                        Image* image, int lineWidth) {
  if (isEmpty()) {
    kind_ = kind;
    shader_ = shader;
    image_ = image;
    // Copied, because the context's state may change before the flush.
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
  // From here on every way out, the early return below included, empties the batch and sets
  // enabled_ again.
  ClearOnExit clearOnExit{*this};
  if (!shader_)
    return;

  int count = positions_.size();
  // Arrays that stop short of the positions go on with zeros.
  if (textureCoordinates_.size() > 0)
    textureCoordinates_.resize(count);
  if (colours_.size() > 0) {
    // Colours arrive as four floats of 16 bytes per vertex and are packed into the four bytes that
    // render hands to OpenGL.
    colours_.resize(count);
    colourBytes_.resize(count);
    VertexFormat::convert(colourBytes_.data(), count, colours_.data(), 4, VertexFormat::DF_V4_8,
                          16, VertexFormat::DF_V4_32);
  }
  if (kind_ != LINES) {
    int quads = count / 4 < QUADS_PER_DRAW ? count / 4 : QUADS_PER_DRAW;
    // The indices are the same for every batch, so they survive clear and only missing ones are
    // appended. Quad 1 has c0 = 4 and gives the triangles 4 5 6 and 6 5 7; the last possible quad,
    // 16383, ends at index 65535, the 16-bit maximum.
    for (int q = quadIndices_.size() / 6; q < quads; ++q) {
      const std::uint16_t c0 = std::uint16_t(4 * q);
      const std::uint16_t pattern[6] = {c0, std::uint16_t(c0 + 1), std::uint16_t(c0 + 2),
                                        std::uint16_t(c0 + 2), std::uint16_t(c0 + 1),
                                        std::uint16_t(c0 + 3)};
      for (std::uint16_t i : pattern)
        quadIndices_.add(i);
    }
  }

  // Uses the clip rectangle recorded with the first element, not the one now set in the context.
  context_->applyClipRect(state_.clipRect);
  context_->setIdentityProjection();
  Shader* shader = shader_;
  if (kind_ == LINES)
    shader->setFloat("LINE_WIDTH", float(lineWidth_));
  shader->setFloat("ALPHA_FACTOR", state_.alphaFactor);
  if (image_)
    shader->setTexture("BASEMAP", image_->getTexture());
  {
    // The positions are already in clip space, so no matrix may move them again.
    math::float4x4 identity;
    identity.setIdentity();
    int passes = shader->begin();
    ShaderEndGuard endGuard(shader);
    shader->setMatrix(Shader::PARAM_WORLDTM, identity);
    shader->setMatrix(Shader::PARAM_VIEWTM, identity);
    for (int pass = 0; pass < passes; ++pass) {
      ShaderPassEndGuard passGuard(shader);
      shader->beginPass(pass);
      render();
    }
  }
  // The shader is shared: it keeps no pointer to a texture that may go.
  if (image_)
    shader->setTexture("BASEMAP", nullptr);
}

void GL1_DrawBatch::render() {
  const int count = positions_.size();
  const bool textured = textureCoordinates_.size() > 0, coloured = colours_.size() > 0;
  // With no buffer bound, OpenGL reads the pointers given below as addresses in client memory. The
  // element buffer is unbound further down for the same reason.
  bindArrayBufferCached(0);
  enableComponentArray(VertexFormat::DT_POSITION);
  if (coloured)
    enableComponentArray(VertexFormat::DT_DIFFUSE);
  if (textured) {
    enableComponentArray(VertexFormat::DT_TEX0);
    math::float4x4 identity;
    identity.setIdentity();
    // Each texture unit has its own texture matrix, so unit 0 is made active before the identity
    // is loaded.
    setActiveTextureCached(0);
    selectMatrixCached(GL_TEXTURE);
    loadMatrixCached(identity);
  }
  bindElementArrayBufferCached(0);
  // Each draw starts the arrays at its first vertex, so that the shared
  // indices reach it.
  const int perDraw = kind_ == LINES ? count : 4 * QUADS_PER_DRAW;
  // For 20000 quads, or 80000 vertices, the first round draws 65536 vertices with 98304 indices,
  // and the second starts at vertex 65536 and draws 14464 with 21696. Lines use no indices and go
  // in one round.
  for (int first = 0; first < count; first += perDraw) {
    const int n = count - first < perDraw ? count - first : perDraw;
    gl.VertexPointer(3, GL_FLOAT, sizeof(math::float3), &positions_[first]);
    if (coloured)
      gl.ColorPointer(4, GL_UNSIGNED_BYTE, 4, &colourBytes_[first]);
    if (textured) {
      setClientActiveTextureCached(0);
      gl.TexCoordPointer(2, GL_FLOAT, sizeof(math::float2), &textureCoordinates_[first]);
    }
    if (kind_ == LINES)
      gl.DrawArrays(GL_LINES, 0, n);
    else
      gl.DrawElements(GL_TRIANGLES, n / 4 * 6, GL_UNSIGNED_SHORT, quadIndices_.data());
  }
  // Counted as one draw of the list of lines or of triangles, six vertices a quad.
  const int vertices = kind_ == LINES ? count : count / 4 * 6;
  if (vertices > 0) {
    Context::Statistics& statistics = context_->statistics;
    statistics[Context::Statistics::VERTICES] += vertices;
    statistics[Context::Statistics::PRIMITIVES] += vertices - 2;
    statistics[Context::Statistics::DRAW_CALLS] += 1;
  }
  disableClientStateCached(GL_VERTEX_ARRAY);
  if (coloured)
    disableClientStateCached(GL_COLOR_ARRAY);
  if (textured) {
    // The coordinate array is switched per client texture unit, so unit 0 must be selected before
    // it is disabled.
    setClientActiveTextureCached(0);
    disableClientStateCached(GL_TEXTURE_COORD_ARRAY);
  }
}

// Empties the batch without drawing it. enabled_ stays off until the references are gone, so that
// a flush set off by a destructor returns at once.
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
