/*
 * Throws Lua exceptions and reworks their messages, treating a message as an error text followed
 * by an optional call stack. readError splits at that boundary so that the table and reader names
 * land before the stack.
 */
#include "lua/LuaException.h"

#include <cstring>

namespace lua {

void throwLuaException(LuaException e) { throw e; }

lang::String messageOf(const lang::Throwable& e) {
  try {
    return e.getMessage().format();
  } catch (const lang::Throwable&) {
    // When formatting itself throws, the raw pattern still gives the caller some text.
    return e.getMessage().pattern();
  }
}

namespace {

// Where the call stack of message begins, or its length.
int callStackAt(const lang::String& message) {
  const char* stack = std::strstr(message.c_str(), "\nCall stack:\n");
  if (!stack)
    stack = std::strstr(message.c_str(), " (call stack not available)");
  return stack ? static_cast<int>(stack - message.c_str()) : message.length();
}

} // namespace

lang::String withoutCallStack(const lang::String& message) {
  return lang::String(message, 0, callStackAt(message));
}

LuaException readError(const LuaException& e, const lang::String& table, const char* reader) {
  const lang::String message = messageOf(e);
  // Before a type check's call stack, if any.
  const int at = callStackAt(message);
  lang::String text(message, 0, at);
  if (!table.empty())
    text = text + ", in " + table;
  if (reader && *reader)
    text = text + ", read by " + reader;
  // "bad" with a stack, table "t" and reader "r" becomes "bad, in t, read by r", then the stack
  // unchanged.
  text = text + lang::String(message, at, message.length() - at);
  LuaException read(lang::Format("{0}", text));
  read.setWhere(e.where());
  return read;
}

} // namespace lua
