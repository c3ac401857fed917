#include "hgr/Globals.h"

#include "hgr/ResourceManager.h"

namespace hgr {

static Globals* s_globals = nullptr;

Globals* globals() { return s_globals; }

void initGlobals() {
  destroyGlobals();
  s_globals = new Globals;
}

void destroyGlobals() {
  // Cleared first: a manager that goes with the holder finds no holder.
  Globals* old = s_globals;
  s_globals = nullptr;
  delete old;
}

} // namespace hgr
