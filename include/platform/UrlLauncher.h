#ifndef PLATFORM_URLLAUNCHER_H
#define PLATFORM_URLLAUNCHER_H

namespace platform {

// True for the addresses openUrl hands on: "http://" or "https://" (scheme
// in any case) followed by at least one byte, with no control character or
// space anywhere.
bool isWebAddress(const char* url);

// Opens a web address in the user's browser without waiting for it: starts
// "xdg-open" with the address as its one argument, by fork and execvp (no
// shell ever reads the address). False when the address is refused or no
// process could be started; what the browser makes of it is not known.
bool openUrl(const char* url);

// Receives the argument vector (null-terminated) instead of starting a
// process while installed; its result is openUrl's.
typedef bool (*UrlLauncherHandler)(void* context, const char* const* argv);

struct UrlLauncherHook {
  UrlLauncherHandler handler;
  void* context;
};

// Installs hook (a null handler restores real launching) and returns the one
// it replaces.
UrlLauncherHook setUrlLauncherHook(UrlLauncherHook hook);

} // namespace platform

#endif
