/*
 * Reads a float by way of a double; the code goes to error when given, else a nonzero one throws a
 * FormatException.
 */
#include "lang/Double.h"

#include "lang/FormatException.h"
#include "lang/String.h"

namespace lang {

float Double::parse(const char* text, const char** end, int* error) {
  int code = 0;
  double value = stringToDouble(text, end, &code);
  if (error)
    *error = code;
  else if (code != 0)
    throwFormatException(FormatException(Format("Double::parse({0}) failed", text)));
  return static_cast<float>(value);
}

} // namespace lang
