#ifndef LANG_FORMAT_H
#define LANG_FORMAT_H

#include "lang/FormatArg.h"
#include "lang/String.h"

namespace lang {

// A message pattern with numbered placeholders "{0}" to "{9}", each optionally
// with a spec ("{0,x}"), and up to ten arguments; formatted only when read.
class Format {
public:
  enum { MAX_ARGS = 10 };

  // Empty pattern, no arguments; allocates nothing.
  Format();
  Format(const String& pattern);
  Format(const String& pattern, const FormatArg& a0);
  Format(const String& pattern, const FormatArg& a0, const FormatArg& a1);
  Format(const String& pattern, const FormatArg& a0, const FormatArg& a1, const FormatArg& a2);
  Format(const String& pattern, const FormatArg& a0, const FormatArg& a1, const FormatArg& a2,
         const FormatArg& a3);

  // Writes the message into buffer (always 0-terminated when size >= 1);
  // returns the byte count of the whole message plus one. Throws
  // lang::FormatException on a malformed placeholder.
  int format(char* buffer, int size) const;
  // The whole message, however long; a 0 byte in a string argument ends it.
  void format(String& out) const;
  String format() const;

  const String& pattern() const { return pattern_; }
  int argCount() const { return argCount_; }
  const FormatArg& arg(int i) const { return args_[i]; }

private:
  String pattern_;
  int argCount_;
  FormatArg args_[MAX_ARGS];
};

} // namespace lang

#endif
