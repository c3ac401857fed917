#ifndef GR_SHADERPASSENDGUARD_H
#define GR_SHADERPASSENDGUARD_H

#include "gr/Shader.h"

namespace gr {

// Calls the shader's endPass when it goes out of scope, also while an
// exception unwinds. Holds a plain pointer: the caller keeps the shader alive.
class ShaderPassEndGuard {
public:
  explicit ShaderPassEndGuard(Shader* shader) : shader_(shader) {}
  ~ShaderPassEndGuard() {
    if (shader_)
      shader_->endPass();
  }
  ShaderPassEndGuard(const ShaderPassEndGuard&) = delete;
  ShaderPassEndGuard& operator=(const ShaderPassEndGuard&) = delete;

private:
  Shader* shader_;
};

} // namespace gr

#endif
