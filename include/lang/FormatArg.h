#ifndef LANG_FORMATARG_H
#define LANG_FORMATARG_H

#include "lang/String.h"

namespace lang {

// One argument of a lang::Format: nothing, a number or a string.
class FormatArg {
public:
  enum Type { TYPE_NONE = 0, TYPE_NUMBER = 1, TYPE_STRING = 2 };

  FormatArg() : number(0.0), type(TYPE_NONE) {}
  FormatArg(double value) : number(value), type(TYPE_NUMBER) {}
  FormatArg(const String& value) : number(0.0), text(value), type(TYPE_STRING) {}
  FormatArg(const char* value) : number(0.0), text(value), type(TYPE_STRING) {}

  // Writes the argument, formatted by the placeholder's spec text, into
  // [buffer, buffer + space); returns the full length of its text.
  int format(char* buffer, int space, const char* spec, int specLength) const;

  double number;
  String text;
  int type;
};

} // namespace lang

#endif
