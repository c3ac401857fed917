#ifndef HGR_VISUAL_H
#define HGR_VISUAL_H

#include "hgr/Node.h"
#include "lang/Array.h"
#include "math/float3.h"

#include <cstdint>

namespace gr {
class Context;
class Shader;
} // namespace gr

namespace hgr {

struct Camera;

// A node that can be drawn. Its bounding volume contains everything until a
// derived class narrows it. Main thread only.
class Visual : public Node {
public:
  // Node defaults, class number 8; bounds -1e10 to 1e10, radius 1e10.
  Visual();

  // A plain visual makes no copy: null. Visuals that copy override this.
  Node* clone() const override;
  // Draws the visual in one render pass; a plain visual draws nothing.
  virtual void render(gr::Context* context, const Camera* camera, int pass);
  // Appends the shaders the visual draws with; a plain visual has none.
  virtual void getShaders(lang::Array<gr::Shader*>& shaders);
  virtual void reserved5() {}

  const math::float3& boundMin() const { return boundMin_; }
  const math::float3& boundMax() const { return boundMax_; }
  float boundRadius() const { return boundRadius_; }

private:
  uint32_t word_;
  math::float3 boundMin_;
  math::float3 boundMax_;
  float boundRadius_;
};

} // namespace hgr

#endif
