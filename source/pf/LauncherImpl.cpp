#include "pf/LauncherImpl.h"

#include "platform/UrlLauncher.h"

namespace pf {

// The launch's result is not looked at: the caller reports success either way.
void LauncherImpl::openURL(const lang::String& url) { platform::openUrl(url.c_str()); }

} // namespace pf
