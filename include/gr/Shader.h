#ifndef GR_SHADER_H
#define GR_SHADER_H

#include "gr/ContextObject.h"
#include "lang/String.h"
#include "math/float4.h"
#include "math/float4x4.h"

namespace gr {

class BaseTexture;

// Decides how primitives are drawn: textures, colours, lights, blending, depth
// and culling. Parameters are set by name ("BASEMAP", "DIFFUSEC", ...) or by
// number; names and numbers a shader does not know are ignored.
//
// Drawing: set the parameters; passes = begin(); for each pass p:
// beginPass(p), draw, endPass(); then end().
class Shader : public ContextObject {
public:
  // Parameter numbers; paramName gives the name each stands for.
  enum ParamType {
    PARAM_NONE,
    PARAM_CAMERAP,
    PARAM_WORLDTM,
    PARAM_VIEWTM,
    PARAM_VIEWTMINV,
    PARAM_VIEWPROJTM,
    PARAM_PROJTM,
    PARAM_TOTALTM,
    PARAM_BONEWORLDTM,
    PARAM_TIME,
    PARAM_LIGHTP0,
    PARAM_LIGHTP1,
    PARAM_LIGHTP2,
    PARAM_LIGHTP3,
    PARAM_LIGHTP4,
    PARAM_LIGHTP5,
    PARAM_LIGHTP6,
    PARAM_LIGHTP7,
    PARAM_LIGHTC0,
    PARAM_LIGHTC1,
    PARAM_LIGHTC2,
    PARAM_LIGHTC3,
    PARAM_LIGHTC4,
    PARAM_LIGHTC5,
    PARAM_LIGHTC6,
    PARAM_LIGHTC7,
    PARAM_COUNT
  };

  Shader() : ContextObject(OBJECT_SHADER) {}

  // A new shader with this one's parameters; hold it in a lang::Ptr.
  virtual Shader* clone() = 0;
  virtual void setOption(int option) = 0;
  virtual bool hasOption(int option) const = 0;

  virtual void setTexture(const char* name, BaseTexture* texture) = 0;
  virtual void setTexture(ParamType param, BaseTexture* texture) = 0;
  virtual void setMatrix(const char* name, const math::float4x4& m) = 0;
  virtual void setMatrix(ParamType param, const math::float4x4& m) = 0;
  virtual void setMatrixArray(ParamType param, const math::float4x4* m, int count) = 0;
  virtual void setVector(const char* name, const math::float4& v) = 0;
  virtual void setVector(ParamType param, const math::float4& v) = 0;
  virtual void setFloat(const char* name, float v) = 0;
  virtual void setFloat(ParamType param, float v) = 0;

  virtual BaseTexture* getTexture(const char* name) = 0;
  virtual math::float4x4 getMatrix(const char* name) = 0;
  virtual math::float4 getVector(const char* name) = 0;
  virtual float getFloat(const char* name) = 0;

  // Applies the shader's state; returns the number of passes.
  virtual int begin() = 0;
  virtual void beginPass(int pass) = 0;
  virtual void endPass() = 0;
  virtual void end() = 0;

  virtual lang::String toString() const = 0;
  // 1 to 4 make primitives sort their triangles before drawing; 0 does not.
  virtual void setSortMode(int mode) = 0;
  virtual int getPass() const = 0;
  virtual int getSortMode() const = 0;
  virtual bool isValid() const = 0;
  virtual const lang::String& name() const = 0;
  virtual int getFlags() const = 0;

  // "NONE", "CAMERAP", ..., "LIGHTC7"; "" for a number out of range.
  static const char* paramName(ParamType param);
};

} // namespace gr

#endif
