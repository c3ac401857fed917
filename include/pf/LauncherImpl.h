#ifndef PF_LAUNCHERIMPL_H
#define PF_LAUNCHERIMPL_H

#include "lang/Object.h"
#include "lang/String.h"

namespace pf {

// The platform side of pf::Launcher: the desktop's URL opener.
class LauncherImpl : public lang::Object {
public:
  void openURL(const lang::String& url);
};

} // namespace pf

#endif
