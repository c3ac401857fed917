#ifndef GR_SCENESCOPE_H
#define GR_SCENESCOPE_H

#include "gr/Context.h"
#include "lang/Ptr.h"

namespace gr {

// Ends the scene when it goes out of scope, also while an exception unwinds.
class SceneScope {
public:
  explicit SceneScope(Context* context) : context_(context) {}
  ~SceneScope() {
    if (context_)
      context_->endScene();
  }
  SceneScope(const SceneScope&) = delete;
  SceneScope& operator=(const SceneScope&) = delete;

private:
  lang::Ptr<Context> context_;
};

} // namespace gr

#endif
