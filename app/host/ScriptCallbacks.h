#ifndef APP_HOST_SCRIPTCALLBACKS_H
#define APP_HOST_SCRIPTCALLBACKS_H

#include <vector>

#include "lang/String.h"
#include "lua/LuaTable.h"

// The script functions that the engine calls by name, as the script host
// explains a missing one: what the engine calls it for and, when start-up
// scripts failed to load, which (the likely cause, reported before).
class ScriptCallbacks : public lua::MissingFunction {
public:
  // A start-up script, by the path its load reported, loaded or failed to:
  // one that failed is named, once, until it loads.
  void loadEnded(const lang::String& path, bool loaded);

  // "<paths> failed to load, so <name> is not a function (the engine calls
  // it ...)" after a failed load, else "<name> is not a function: the
  // scripts did not define it (...)" or "...: the scripts made it a <type>".
  lang::String notAFunction(const char* name, const char* type) const override;

private:
  std::vector<lang::String> failed_;
};

#endif
