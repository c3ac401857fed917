#include "hgr/DefaultResourceManager.h"

#include "gr/Context.h"
#include "hgr/Globals.h"

namespace hgr {

DefaultResourceManager::DefaultResourceManager(gr::Context* context) : context_(context) {}

DefaultResourceManager::~DefaultResourceManager() {}

DefaultResourceManager* DefaultResourceManager::getDefault(gr::Context* context) {
  if (!globals())
    initGlobals();
  Globals* g = globals();
  if (!g->defaultResourceManager)
    g->defaultResourceManager = new DefaultResourceManager(context);
  return dynamic_cast<DefaultResourceManager*>(g->defaultResourceManager.get());
}

} // namespace hgr
