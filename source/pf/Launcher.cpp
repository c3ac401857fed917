/*
 * Creates a LauncherImpl for each Launcher and passes URLs to it.
 */
#include "pf/Launcher.h"

#include "pf/LauncherImpl.h"

namespace pf {

Launcher::Launcher() : impl_(new LauncherImpl) {}

Launcher::~Launcher() {}

void Launcher::openURL(const lang::String& url) { impl_->openURL(url); }

} // namespace pf
