#ifndef GR_SHADERENDGUARD_H
#define GR_SHADERENDGUARD_H

#include "gr/Shader.h"

namespace gr {

// Calls the shader's end when it goes out of scope, also while an exception
// unwinds. Holds a plain pointer: the caller keeps the shader alive.
class ShaderEndGuard {
public:
  explicit ShaderEndGuard(Shader* shader) : shader_(shader) {}
  ~ShaderEndGuard() {
    if (shader_)
      shader_->end();
  }
  ShaderEndGuard(const ShaderEndGuard&) = delete;
  ShaderEndGuard& operator=(const ShaderEndGuard&) = delete;

private:
  Shader* shader_;
};

} // namespace gr

#endif
