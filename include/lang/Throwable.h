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

  const Format& getMessage() const { return message_; }
  // The whole formatted message.
  String getMessageText() const;

  // Logs "EXCEPTION: ..." (debugPrint) and shows an Abort/Retry/Ignore box
  // titled "C++ Exception Generated!"; Abort ends the program with exit code -1.
  void report() const;

protected:
  struct Silent {};
  // Holds the message without logging (lang::OutOfMemoryException).
  Throwable(const Format& message, Silent);

private:
  Format message_;
};

} // namespace lang

#endif
