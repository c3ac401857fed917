#ifndef HGR_GLOBALS_H
#define HGR_GLOBALS_H

#include "lang/Ptr.h"

namespace hgr {

class ResourceManager;

// The scene kit's process-wide state, one record on the heap. Main thread only.
struct Globals {
  lang::Ptr<ResourceManager> defaultResourceManager;
};

// The holder; null until it is first created.
Globals* globals();

// Deletes the holder, if any (letting go of the manager it keeps), and
// creates a new, empty one.
void initGlobals();

// Deletes the holder, if any; globals() is null afterwards.
void destroyGlobals();

} // namespace hgr

#endif
