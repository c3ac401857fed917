/*
 * Implements fixed-function shaders by turning flags, blend factors, colours and textures into GL
 * state, mostly through the state cache. begin sets the general state, beginPass(0) then loads the
 * light and the world-view transform, and end only clears the begun mark. Clones share flags,
 * blend factors, sort mode and that mark through one Shared object, while textures, colours and
 * light values belong to each clone. A table of named templates is turned into shaders and
 * registered with the context.
 */
#include "gr/gl1/GL1_Shader_Default.h"

#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_StateCache.h"
#include "gr/gl1/GL1_Texture.h"
#include "lang/Allocate.h"
#include "lang/OutOfMemoryException.h"

#include <cstring>
#include <new>

namespace gr {

using gl1::gl;

namespace {

bool named(const char* name, const char* expected) {
  return name && std::strcmp(name, expected) == 0;
}

// The OpenGL name of a texture of this back end, 0 for any other.
GLuint textureNameOf(BaseTexture* texture) {
  GL1_Texture* t = dynamic_cast<GL1_Texture*>(texture);
  return t ? t->textureName() : 0;
}

void toArray(const math::float4& v, GLfloat out[4]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
  out[3] = v.w;
}

} // namespace

GL1_Shader_Default::Shared::Shared(GL1_Context* context_, int flags_)
    : context(context_), flags(flags_), pass(0), blendSrc(GL_ONE), blendDst(GL_ZERO), sortMode(0),
      begun(false) {}

// The default light position has w = 0, which GL treats as a direction: the light comes from +z in
// world space.
GL1_Shader_Default::GL1_Shader_Default(GL1_Context* context, const lang::String& name, int flags)
    : shared_(lang::allocate<Shared>(context, flags)), lightPosition_(0.f, 0.f, 1.f, 0.f),
      lightColor_(1.f, 1.f, 1.f, 1.f), ambientColor_(0.2f, 0.2f, 0.2f, 1.f),
      diffuseColor_(1.f, 1.f, 1.f, 1.f), specularColor_(0.f, 0.f, 0.f, 1.f),
      scaleBias_(1.f, 0.f, 0.f, 0.f), lineWidth_(1.f), name_(name) {}

// Copies the pointer to Shared, not its content, so changing blend factors or sort mode on one
// clone changes them for all.
GL1_Shader_Default::GL1_Shader_Default(const GL1_Shader_Default& other)
    : GL1_Shader(other), shared_(other.shared_), texture0_(other.texture0_),
      texture1_(other.texture1_), lightPosition_(other.lightPosition_),
      lightColor_(other.lightColor_), ambientColor_(other.ambientColor_),
      diffuseColor_(other.diffuseColor_), specularColor_(other.specularColor_),
      scaleBias_(other.scaleBias_), lineWidth_(other.lineWidth_), name_(other.name_) {}

Shader* GL1_Shader_Default::clone() {
  try {
    return new GL1_Shader_Default(*this);
  } catch (const std::bad_alloc&) {
    lang::throwOutOfMemory();
  }
}

void GL1_Shader_Default::setTexture(const char* name, BaseTexture* texture) {
  if (named(name, "BASEMAP"))
    texture0_ = texture;
  else if (named(name, "BASEMAP1"))
    texture1_ = texture;
}

void GL1_Shader_Default::setTexture(ParamType param, BaseTexture* texture) {
  GL1_Shader::setTexture(param, texture);
}

void GL1_Shader_Default::setMatrix(const char*, const math::float4x4&) {}

// Matrices are passed to the context and not kept here, so clones have none of their own. Other
// parameters are ignored.
void GL1_Shader_Default::setMatrix(ParamType param, const math::float4x4& m) {
  GL1_Context* context = shared_->context;
  if (!context)
    return;
  switch (param) {
  case PARAM_WORLDTM:
    context->setWorldMatrix(m);
    break;
  case PARAM_VIEWTM:
    context->setViewMatrix(m);
    break;
  case PARAM_PROJTM:
    context->setProjectionTransform(m);
    break;
  default:
    break;
  }
}

void GL1_Shader_Default::setVector(const char* name, const math::float4& v) {
  if (named(name, "AMBIENTC"))
    ambientColor_ = v;
  else if (named(name, "DIFFUSEC"))
    diffuseColor_ = v;
  else if (named(name, "SPECULARC"))
    specularColor_ = v;
  else if (named(name, "SCALEBIAS"))
    scaleBias_ = v;
}

// The camera position feeds the triangle sorting in GL1_Primitive::render, so it is passed on only
// when a sort mode is set.
void GL1_Shader_Default::setVector(ParamType param, const math::float4& v) {
  // All eight light slots write the same fields, as only light 0 is used; the last one set wins.
  if (param >= PARAM_LIGHTP0 && param <= PARAM_LIGHTP7)
    lightPosition_ = v;
  else if (param >= PARAM_LIGHTC0 && param <= PARAM_LIGHTC7)
    lightColor_ = v;
  else if (param == PARAM_CAMERAP && shared_->sortMode != 0 && shared_->context)
    shared_->context->cameraPosition() = v;
}

void GL1_Shader_Default::setFloat(const char* name, float v) {
  if (named(name, "LINE_WIDTH"))
    lineWidth_ = v;
}

void GL1_Shader_Default::setFloat(ParamType param, float v) { GL1_Shader::setFloat(param, v); }

void GL1_Shader_Default::applyTextureUnit(int unit, BaseTexture* texture) {
  GLuint name = textureNameOf(texture);
  // Unit 0 is selected only when it changes, so that a repeated begin does
  // not switch units back and forth; unit 1 stays the active one after begin.
  GL1_StateCache& cache = stateCache();
  // capabilities[GL_TEXTURE_2D] is unit 0's entry, as the cache keys each unit's flag as
  // GL_TEXTURE_2D plus the unit number.
  if (unit == 0 && cache.boundTexture[0] == name &&
      cache.capabilities[GL_TEXTURE_2D] == (name != 0))
    return;
  setActiveTextureCached(unit);
  if (name != 0) {
    enableCached(GL_TEXTURE_2D);
    bindTextureCached(name);
  } else {
    bindTextureCached(0);
    disableCached(GL_TEXTURE_2D);
  }
}

int GL1_Shader_Default::begin() {
  GL1_Context* context = shared_->context;
  if (!context)
    return 1;
  // Quads still waiting in the batch must be drawn with the old state before any of it changes.
  context->flushBatch();
  int flags = shared_->flags;

  if (flags & FLAG_COLOR_MATERIAL) {
    enableCached(GL_COLOR_MATERIAL);
    gl.Color4f(diffuseColor_.x, diffuseColor_.y, diffuseColor_.z, diffuseColor_.w);
  } else {
    // Sent before colour material goes off: if it was on, the material takes white and keeps it,
    // instead of the previous shader's diffuse colour.
    gl.Color4f(1.f, 1.f, 1.f, 1.f);
    disableCached(GL_COLOR_MATERIAL);
  }

  bool textured = (flags & FLAG_TEXTURED) != 0;
  applyTextureUnit(0, textured ? texture0_.get() : nullptr);
  applyTextureUnit(1, textured ? texture1_.get() : nullptr);
  // These settings land on unit 1, which the call above left active. No alpha combine is sent, so
  // the alpha product relies on GL's default for GL_COMBINE_ALPHA.
  if (textured && textureNameOf(texture1_) != 0) {
    // Unit 1 passes unit 0's colour through; its alpha modulates.
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  }

  enableCached(GL_NORMALIZE);
  disableCached(GL_DITHER);
  setLineWidthCached(lineWidth_);

  if (flags & FLAG_NO_CULLING)
    disableCached(GL_CULL_FACE);
  else
    enableCached(GL_CULL_FACE);

  // Factors GL_ONE and GL_ZERO give 1 * source + 0 * target = source, the same as no blending.
  if (shared_->blendSrc == GL_ONE && shared_->blendDst == GL_ZERO) {
    disableCached(GL_BLEND);
  } else {
    enableCached(GL_BLEND);
    setBlendFuncCached(shared_->blendSrc, shared_->blendDst);
  }

  // The depth mask persists from shader to shader, so both branches set it.
  if (flags & FLAG_NO_DEPTH) {
    disableCached(GL_DEPTH_TEST);
    setDepthMaskCached(false);
  } else {
    enableCached(GL_DEPTH_TEST);
    setDepthFuncCached(GL_LESS);
    setDepthMaskCached(true);
  }

  shared_->begun = true;
  // One pass, matching beginPass, which ignores any pass but 0.
  return 1;
}

void GL1_Shader_Default::beginPass(int pass) {
  GL1_Context* context = shared_->context;
  if (pass != 0 || !context)
    return;
  if (getFlags() & FLAG_LIGHTING) {
    enableCached(GL_LIGHTING);
    enableCached(GL_LIGHT0);
    // The light position is given in world coordinates.
    selectMatrixCached(GL_MODELVIEW);
    // GL multiplies the position by the modelview matrix current at the glLightfv call, so the
    // view matrix alone is loaded before it. The world-view transform may follow only after that.
    loadMatrixCached(context->getViewMatrix());
    GLfloat v[4];
    toArray(lightPosition_, v);
    gl.Lightfv(GL_LIGHT0, GL_POSITION, v);
    toArray(ambientColor_, v);
    gl.Lightfv(GL_LIGHT0, GL_AMBIENT, v);
    toArray(lightColor_, v);
    gl.Lightfv(GL_LIGHT0, GL_DIFFUSE, v);
    const GLfloat none[4] = {0.f, 0.f, 0.f, 0.f};
    gl.Lightfv(GL_LIGHT0, GL_SPECULAR, none);
    toArray(specularColor_, v);
    gl.Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, v);
  } else {
    disableCached(GL_LIGHTING);
  }
  context->applyWorldViewTransform(scaleBias_);
}

void GL1_Shader_Default::end() { shared_->begun = false; }

namespace {

struct Template {
  const char* name;
  int flags;
  GLenum blendSrc;
  GLenum blendDst;
};

// The sprite rows with the same flags differ in blending only. For source 0.8 with alpha 0.5 over
// 0.4, sprite-alpha gives 0.8 + 0.5 * 0.4 = 1.0 and so expects premultiplied colour, while
// sprite-straightalpha gives 0.4 + 0.2 = 0.6.
const Template kTemplates[] = {
    {"unlit-plain", 0x1000, GL_ONE, GL_ZERO},
    {"unlit-tex", 0x4000, GL_ONE, GL_ZERO},
    {"unlit-tex-alpha", 0xC000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"diff-plain", 0x3000, GL_ONE, GL_ZERO},
    {"diff-tex", 0x6000, GL_ONE, GL_ZERO},
    {"diff-tex-alpha", 0xB000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite", 0x1C000, GL_ONE, GL_ZERO},
    {"sprite-alpha", 0x1C000, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite-straightalpha", 0x1C000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite-plain", 0x19000, GL_ONE, GL_ZERO},
    {"sprite-alphaplain", 0x19000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"lines-debug", 0x9000, GL_ONE, GL_ZERO},
};

} // namespace

void GL1_createShaderTemplates(GL1_Context& context) {
  for (const Template& t : kTemplates) {
    lang::Ptr<GL1_Shader_Default> shader =
        lang::allocate<GL1_Shader_Default>(&context, lang::String(t.name), t.flags);
    // Clones of a template share these factors through Shared, so setting them once here is
    // enough.
    shader->shared().blendSrc = t.blendSrc;
    shader->shared().blendDst = t.blendDst;
    context.shaderTemplates().add(shader);
  }
}

} // namespace gr
