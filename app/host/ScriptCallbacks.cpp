/*
 * Explains why a name the engine wants to call is not a function. Load results maintain a list of
 * failed paths; the message blames those when the value is nil, and otherwise reports a missing
 * definition or a wrong type.
 */
#include "host/ScriptCallbacks.h"

#include <algorithm>
#include <cstring>

namespace {

// When the engine calls each function.
struct Callback {
  const char* name;
  const char* when;
};
const Callback CALLBACKS[] = {
    {"updateValues", "once, after gamelogic.lua has run"},
    {"createStartUpAssets", "once, at the end of start-up"},
    {"update", "every frame"},
    {"removeBlocks", "after every physics step"},
    {"birdCollision", "when a projectile begins to touch an object"},
    {"blockCollision", "when two blocks begin to touch"},
    {"gamePaused", "when the window loses its activation"},
    {"gameResumed", "when the window is activated"},
    {"resolutionChanged", "when the window's size changes"},
    {"calculatePlaytime", "once, at shut-down"},
};

} // namespace

// Keeps each path in failed_ at most once: a repeated failure adds nothing, and a later success
// removes it.
void ScriptCallbacks::loadEnded(const lang::String& path, bool loaded) {
  auto at = std::find(failed_.begin(), failed_.end(), path);
  if (loaded && at != failed_.end())
    failed_.erase(at);
  else if (!loaded && at == failed_.end())
    failed_.push_back(path);
}

lang::String ScriptCallbacks::notAFunction(const char* name, const char* type) const {
  lang::String when;
  // A name that is not in CALLBACKS leaves when empty, and the message simply ends earlier.
  for (const Callback& c : CALLBACKS)
    if (std::strcmp(c.name, name) == 0)
      when = lang::String(" (the engine calls it ") + c.when + ")";
  const bool nil = std::strcmp(type, "nil") == 0;
  // With a.lua and b.lua failed and update nil, the text is "a.lua, b.lua failed to load, so
  // update is not a function (the engine calls it every frame)".
  if (nil && !failed_.empty()) {
    lang::String paths;
    for (const lang::String& path : failed_)
      paths = paths + (paths.empty() ? "" : ", ") + path;
    return paths + " failed to load, so " + name + " is not a function" + when;
  }
  if (nil)
    return lang::String(name) + " is not a function: the scripts did not define it" + when;
  // Failed loads are left out here: a value of another type shows that the name was assigned.
  return lang::String(name) + " is not a function: the scripts made it a " + type + when;
}
