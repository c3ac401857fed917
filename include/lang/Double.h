#ifndef LANG_DOUBLE_H
#define LANG_DOUBLE_H

namespace lang {

class Double {
public:
  // The number at the start of text (after white space) as a float, read by
  // lang::stringToDouble; end (may be null) receives where it stopped. With
  // an error location the parser's code (0 on success) is stored there and
  // nothing is thrown; without one a non-zero code throws
  // lang::FormatException "Double::parse(<text>) failed". A text with no
  // number at all reads as 0 without an error.
  static float parse(const char* text, const char** end = nullptr, int* error = nullptr);
};

} // namespace lang

#endif
