#ifndef LANG_FORMATARG_H
#define LANG_FORMATARG_H

#include "lang/String.h"

#include <type_traits>

namespace lang {

// One argument of a lang::Format: nothing, a number or a string.
class FormatArg {
public:
  enum Type { TYPE_NONE = 0, TYPE_NUMBER = 1, TYPE_STRING = 2 };

  // What a placeholder's spec text (after "{0,") asks of a number.
  struct Spec {
    char conversion; // 'x', 'X', 'd' or 'i' (truncated to a 32-bit integer), or 0
    int zeros;       // '0's before the point: the minimum field width
    int decimals;    // '0's and '#'s after the point
    bool point;      // '.' seen
    bool fixed;      // a '0' or '#' before the point: fixed notation
    bool grouping;   // ',' seen; has no effect
  };

  FormatArg() : number(0.0), type(TYPE_NONE) {}
  FormatArg(double value) : number(value), type(TYPE_NUMBER) {}
  // Integers (and 0, which would otherwise also match const char*) widen to double.
  template <class T, class = typename std::enable_if<std::is_arithmetic<T>::value>::type>
  FormatArg(T value) : number(static_cast<double>(value)), type(TYPE_NUMBER) {}
  FormatArg(const String& value) : number(0.0), text(value), type(TYPE_STRING) {}
  FormatArg(const char* value) : number(0.0), text(value), type(TYPE_STRING) {}

  // Writes the argument, formatted by the placeholder's spec text, into
  // [buffer, buffer + space), 0-terminated when there is space; returns the
  // full length of its text. A number's text is at most 31 bytes.
  int format(char* buffer, int space, const char* spec, int specLength) const;

  static Spec parseSpec(const char* spec, int length);

  double number;
  String text;
  int type;
};

} // namespace lang

#endif
