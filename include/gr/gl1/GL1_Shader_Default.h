#ifndef GR_GL1_GL1_SHADER_DEFAULT_H
#define GR_GL1_GL1_SHADER_DEFAULT_H

#include "gr/BaseTexture.h"
#include "gr/gl1/GL.h"
#include "gr/gl1/GL1_Shader.h"
#include "lang/Ptr.h"

namespace gr {

class GL1_Context;

// The fixed-function shader. Its behaviour is chosen by flag bits and a
// blending pair that a template and all its clones share:
//   FLAG_COLOR_MATERIAL  colour material on, the current colour DIFFUSEC
//   FLAG_LIGHTING        light 0 with the shader's light
//   FLAG_TEXTURED        BASEMAP and BASEMAP1 on texture units 0 and 1
//   FLAG_NO_DEPTH        no depth test, no depth writing
//   FLAG_NO_CULLING      no face culling
// Parameters: textures "BASEMAP", "BASEMAP1"; vectors "AMBIENTC",
// "DIFFUSEC", "SPECULARC", "SCALEBIAS" (scale, bias x, y, z), LIGHTP0..7
// (the one light position), LIGHTC0..7 (the one light colour), CAMERAP (the
// context's camera position, only while sorting); float "LINE_WIDTH";
// matrices WORLDTM, VIEWTM, PROJTM go to the context.
class GL1_Shader_Default : public GL1_Shader {
public:
  enum Flags {
    FLAG_COLOR_MATERIAL = 0x1000,
    FLAG_LIGHTING = 0x2000,
    FLAG_TEXTURED = 0x4000,
    FLAG_NO_DEPTH = 0x8000,
    FLAG_NO_CULLING = 0x10000,
  };

  // The state of a template that its clones share.
  class Shared : public lang::Object {
  public:
    Shared(GL1_Context* context, int flags);

    GL1_Context* context; // not counted; null once the context is gone
    int flags;
    int pass;
    GLenum blendSrc;
    GLenum blendDst;
    int sortMode;
    bool begun;
  };

  // A template: new shared state without blending; colours start at
  // OpenGL's defaults.
  GL1_Shader_Default(GL1_Context* context, const lang::String& name, int flags);

  Shader* clone() override;

  // "BASEMAP" and "BASEMAP1"; the shader holds a reference to the texture.
  // Only textures of this back end are bound by begin.
  void setTexture(const char* name, BaseTexture* texture) override;
  void setTexture(ParamType param, BaseTexture* texture) override;
  void setMatrix(const char* name, const math::float4x4& m) override;
  void setMatrix(ParamType param, const math::float4x4& m) override;
  void setVector(const char* name, const math::float4& v) override;
  void setVector(ParamType param, const math::float4& v) override;
  void setFloat(const char* name, float v) override;
  void setFloat(ParamType param, float v) override;

  int begin() override;
  void beginPass(int pass) override;
  void end() override;

  lang::String toString() const override { return name_; }
  void setSortMode(int mode) override { shared_->sortMode = mode; }
  int getPass() const override { return shared_->pass; }
  int getSortMode() const override { return shared_->sortMode; }
  const lang::String& name() const override { return name_; }
  int getFlags() const override { return shared_->flags; }

  // The shared state: the blending pair is set on templates right after
  // construction; the context clears the context pointer when it goes.
  Shared& shared() { return *shared_; }

  BaseTexture* texture(int unit) const { return unit == 0 ? texture0_ : texture1_; }
  const math::float4& lightPosition() const { return lightPosition_; }
  const math::float4& lightColor() const { return lightColor_; }
  const math::float4& ambientColor() const { return ambientColor_; }
  const math::float4& diffuseColor() const { return diffuseColor_; }
  const math::float4& specularColor() const { return specularColor_; }
  const math::float4& scaleBias() const { return scaleBias_; }
  float lineWidth() const { return lineWidth_; }

private:
  GL1_Shader_Default(const GL1_Shader_Default& other);

  // Enables and binds texture on unit, or unbinds and disables it.
  void applyTextureUnit(int unit, BaseTexture* texture);

  lang::Ptr<Shared> shared_;
  lang::Ptr<BaseTexture> texture0_;
  lang::Ptr<BaseTexture> texture1_;
  math::float4 lightPosition_;
  math::float4 lightColor_;
  math::float4 ambientColor_;
  math::float4 diffuseColor_;
  math::float4 specularColor_;
  math::float4 scaleBias_;
  float lineWidth_;
  lang::String name_;
};

// Makes the twelve built-in templates in order and appends them to the
// context's template list.
void GL1_createShaderTemplates(GL1_Context& context);

} // namespace gr

#endif
