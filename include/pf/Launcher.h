#ifndef PF_LAUNCHER_H
#define PF_LAUNCHER_H

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace pf {

class LauncherImpl;

// Opens web addresses in the system's browser.
class Launcher : public lang::Object {
public:
  Launcher();
  ~Launcher() override;

  // Hands url to the browser and returns at once; an address that nothing
  // opens (or that is not http or https) changes nothing and raises nothing.
  void openURL(const lang::String& url);

private:
  lang::Ptr<LauncherImpl> impl_;
};

} // namespace pf

#endif
