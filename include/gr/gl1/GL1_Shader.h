#ifndef GR_GL1_GL1_SHADER_H
#define GR_GL1_GL1_SHADER_H

#include "gr/Shader.h"

namespace gr {

// The shared base of the OpenGL 1 shaders: every parameter is ignored and
// every getter answers zero; the by-number setters forward to the by-name
// ones with the parameter's name. One pass, always valid.
class GL1_Shader : public Shader {
public:
  void setOption(int option) override;
  bool hasOption(int option) const override;

  void setTexture(const char* name, BaseTexture* texture) override;
  void setTexture(ParamType param, BaseTexture* texture) override;
  void setMatrix(const char* name, const math::float4x4& m) override;
  void setMatrix(ParamType param, const math::float4x4& m) override;
  void setMatrixArray(ParamType param, const math::float4x4* m, int count) override;
  void setVector(const char* name, const math::float4& v) override;
  void setVector(ParamType param, const math::float4& v) override;
  void setFloat(const char* name, float v) override;
  void setFloat(ParamType param, float v) override;

  BaseTexture* getTexture(const char* name) override;
  math::float4x4 getMatrix(const char* name) override;
  math::float4 getVector(const char* name) override;
  float getFloat(const char* name) override;

  void endPass() override;
  bool isValid() const override;
};

} // namespace gr

#endif
