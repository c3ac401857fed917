#ifndef LANG_THROWABLE_H
#define LANG_THROWABLE_H

#include "lang/Format.h"

namespace lang {

// Root of the engine's exceptions: value types holding one lang::Format,
// thrown by value and caught by reference. Construction from a message logs
// "Created Throwable( \"...\" )" with the text cut to 255 bytes; copies do not.
class Throwable {
public:
  // An empty message (logged like any other).
  Throwable();
  Throwable(const Format& message);
  Throwable(const Throwable& other);
  Throwable& operator=(const Throwable& other);

  // The message alone.
  const Format& getMessage() const { return message_; }
  // where() and the whole formatted message.
  String getMessageText() const;

  // The place in a script that raised this through a native function,
  // "file:line: " as Lua's own library errors begin, or empty.
  const String& where() const { return where_; }
  void setWhere(const String& where) { where_ = where; }

  // Logs "EXCEPTION: ..." (debugPrint) and shows an Abort/Retry/Ignore box
  // titled "C++ Exception Generated!" with getMessageText(); Abort ends the
  // program with exit code -1.
  void report() const;

protected:
  struct Silent {};
  // Holds the message without logging (lang::OutOfMemoryException).
  Throwable(const Format& message, Silent);

private:
  Format message_;
  String where_;
};

} // namespace lang

#endif
