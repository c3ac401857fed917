#ifndef PLATFORM_DEBUGOUTPUT_H
#define PLATFORM_DEBUGOUTPUT_H

namespace platform {

// The debugger output: each message goes to standard error in one write, so
// lines from different threads never interleave. Any thread may call it.
void debugOutput(const char* text);

// Receives every message instead of standard error while installed.
typedef void (*DebugOutputHandler)(void* context, const char* text);

struct DebugOutputHook {
  DebugOutputHandler handler;
  void* context;
};

// Installs hook (a null handler restores standard error) and returns the one
// it replaces. Handlers run one at a time under a lock, so once this returns,
// the replaced handler is no longer running and will not be called again.
// A handler must not call debugOutput or setDebugOutputHook itself.
DebugOutputHook setDebugOutputHook(DebugOutputHook hook);

} // namespace platform

#endif
