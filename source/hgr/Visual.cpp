/*
 * Supplies fallback behaviour for a node: huge default bounds, a null clone, and rendering and
 * shader listing that do nothing.
 */
#include "hgr/Visual.h"

namespace hgr {

Visual::Visual()
    : word_(0), boundMin_(-1e10f, -1e10f, -1e10f), boundMax_(1e10f, 1e10f, 1e10f),
      boundRadius_(1e10f) {
  setClassNumber(CLASS_VISUAL);
  markNode();
}

Node* Visual::clone() const { return nullptr; }

void Visual::render(gr::Context*, const Camera*, int) {}

void Visual::getShaders(lang::Array<gr::Shader*>&) {}

} // namespace hgr
