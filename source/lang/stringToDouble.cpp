/*
 * Parses the number at the start of a text into a double in one pass. A Scan carries the cursor
 * and the error code, and each exit passes both to the caller through finish or fail. Blanks and a
 * sign come first, then whole digits, a fraction and an exponent marked by e, E, d or D. Text
 * after the number is left unread, with the end pointer on it.
 */
#include "lang/String.h"

#include <cctype>
#include <cfloat>
#include <cmath>

namespace lang {

namespace {

// 10^-k for k = 1 .. 18.
const double kFractionScale[18] = {1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,
                                   1e-7,  1e-8,  1e-9,  1e-10, 1e-11, 1e-12,
                                   1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18};

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isDecimal(char c) { return c >= '0' && c <= '9'; }

// Records where the scan stopped and the error code; gives the result back.
struct Scan {
  const char* p;
  int error;
  // Either out pointer may be null when the caller does not want that result.
  double finish(const char** end, int* errorOut, double value) const {
    if (end)
      *end = p;
    if (errorOut)
      *errorOut = error;
    return value;
  }
  double fail(const char** end, int* errorOut, int code) {
    error = code;
    return finish(end, errorOut, 0.0);
  }
};

} // namespace

double stringToDouble(const char* text, const char** end, int* error) {
  Scan s{text, 0};
  if (!text)
    return s.finish(end, error, 0.0);
  while (*s.p && std::isspace(static_cast<unsigned char>(*s.p)))
    ++s.p;
  if (!*s.p)
    return s.finish(end, error, 0.0);

  double sign = 1.0;
  if (*s.p == '+' || *s.p == '-') {
    sign = *s.p == '-' ? -1.0 : 1.0;
    if (!*++s.p)
      return s.finish(end, error, 0.0);
  }
  const double huge = sign * HUGE_VAL;

  double mantissa = 0.0;
  bool digits = false;
  for (; isDigit(*s.p); ++s.p) {
    if (!isDecimal(*s.p))
      return s.fail(end, error, 615);
    // Tested before the digit is taken, so on overflow the cursor stays on that digit and the
    // error code stays 0.
    if (std::fabs(mantissa * 10.0) >= DBL_MAX)
      return s.finish(end, error, huge);
    mantissa = mantissa * 10.0 + (*s.p - '0');
    digits = true;
  }

  if (*s.p == '.') {
    if (!*++s.p)
      return s.finish(end, error, sign * mantissa);
    // A point needs a digit on at least one side: ".x" fails here, while "5.x" gives 5 and stops
    // at the x.
    if (!digits && !isDigit(*s.p))
      return s.fail(end, error, 623);
    double scale = 1.0;
    for (int k = 1; isDigit(*s.p); ++k, ++s.p) {
      if (!isDecimal(*s.p))
        return s.fail(end, error, 636);
      // ".25" adds 2 * 0.1 and 5 * 0.01. Past the table's 18 places, each scale is a tenth of the
      // one before.
      scale = k <= 18 ? kFractionScale[k - 1] : scale * 0.1;
      mantissa += (*s.p - '0') * scale;
      digits = true;
    }
  }

  // No digit: the text starts no number (a leading letter starts a word).
  if (!digits)
    return s.finish(end, error, 0.0);

  double exponent = 0.0;
  double exponentSign = 1.0;
  char c = *s.p;
  if ((c == 'e' || c == 'E' || c == 'd' || c == 'D')) {
    if (!*++s.p)
      return s.finish(end, error, 0.0);
    if (*s.p == '+' || *s.p == '-') {
      exponentSign = *s.p == '-' ? -1.0 : 1.0;
      if (!*++s.p)
        return s.finish(end, error, 0.0);
    }
    if (!isDigit(*s.p))
      return s.fail(end, error, 648);
    for (; isDigit(*s.p); ++s.p) {
      if (!isDecimal(*s.p))
        return s.fail(end, error, 649);
      if (exponent * 10.0 >= DBL_MAX)
        return s.finish(end, error, huge);
      exponent = exponent * 10.0 + (*s.p - '0');
    }
  }

  double power = std::pow(10.0, exponent * exponentSign);
  if (power >= DBL_MAX)
    return s.finish(end, error, huge);
  double result = power * mantissa * sign;
  // Catches a product that overflows although both factors are finite: "100e307" is 100 times
  // 1e307.
  if (std::fabs(result) >= DBL_MAX)
    return s.finish(end, error, huge);
  return s.finish(end, error, result);
}

} // namespace lang
