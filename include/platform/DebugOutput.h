#ifndef PLATFORM_DEBUGOUTPUT_H
#define PLATFORM_DEBUGOUTPUT_H

namespace platform {

// The debugger output: the engine's diagnostic stream, which a player does
// not see. Without an installed hook, where it goes is chosen by the
// environment variable TREBUCHET_LOG, read at each message:
//   unset, empty or "0"  only notices (below) reach standard error;
//   "1"                  every message goes to standard error;
//   anything else        the name of a file that every message is appended
//                        to; notices still reach standard error as well.
// Bytes that are not UTF-8 are written as \xNN. Each message is written in
// one write, so lines from different threads never interleave. Any thread.
void debugOutput(const char* text);

// A message that needs a person (a warning, a script error, something the
// user asked for): it goes wherever debugOutput's messages go, and to
// standard error in every case.
void debugNotice(const char* text);

// Receives every message, notices included, instead of the outputs above
// while installed.
typedef void (*DebugOutputHandler)(void* context, const char* text);

struct DebugOutputHook {
  DebugOutputHandler handler;
  void* context;
};

// Installs hook (a null handler restores the outputs above) and returns the
// one it replaces. Handlers run one at a time under a lock, so once this
// returns, the replaced handler is no longer running and will not be called
// again. A handler must not call debugOutput or setDebugOutputHook itself.
DebugOutputHook setDebugOutputHook(DebugOutputHook hook);

} // namespace platform

#endif
