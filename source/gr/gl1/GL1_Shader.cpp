/*
 * Gives the back end's shaders neutral defaults: setters ignore their values, getters return
 * default values, and every option counts as present. The ParamType overloads for textures,
 * vectors and floats forward to the by-name ones through paramName, so a subclass that overrides
 * the by-name form handles both.
 */
#include "gr/gl1/GL1_Shader.h"

namespace gr {

void GL1_Shader::setOption(int) {}

bool GL1_Shader::hasOption(int) const { return true; }

void GL1_Shader::setTexture(const char*, BaseTexture*) {}

void GL1_Shader::setTexture(ParamType param, BaseTexture* texture) {
  setTexture(paramName(param), texture);
}

void GL1_Shader::setMatrix(const char*, const math::float4x4&) {}

// Unlike setVector and setFloat, this does not forward by name; a subclass has to handle ParamType
// matrices itself.
void GL1_Shader::setMatrix(ParamType, const math::float4x4&) {}

void GL1_Shader::setMatrixArray(ParamType, const math::float4x4*, int) {}

void GL1_Shader::setVector(const char*, const math::float4&) {}

void GL1_Shader::setVector(ParamType param, const math::float4& v) {
  setVector(paramName(param), v);
}

void GL1_Shader::setFloat(const char*, float) {}

void GL1_Shader::setFloat(ParamType param, float v) { setFloat(paramName(param), v); }

BaseTexture* GL1_Shader::getTexture(const char*) { return nullptr; }

math::float4x4 GL1_Shader::getMatrix(const char*) { return math::float4x4(); }

math::float4 GL1_Shader::getVector(const char*) { return math::float4(); }

float GL1_Shader::getFloat(const char*) { return 0.f; }

void GL1_Shader::endPass() {}

bool GL1_Shader::isValid() const { return true; }

} // namespace gr
