#include "lang/FormatArg.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace lang {

namespace {

// Beyond 1100 decimals every digit of a double is exact (it has at most 1074
// fractional digits), and a fixed text of at most 1411 bytes padded to 1500
// starts with more than 31 zeros: larger counts cannot change the 31 bytes
// kept, so they are reduced to these to keep sprintf's work bounded.
const int MAX_DECIMALS = 1100;
const int MAX_WIDTH = 1500;

// Copies length bytes of text into the space, cut to fit; the terminator goes
// behind them, or into the last byte when they fill the space.
void copyOut(char* buffer, int space, const char* text, int length) {
  if (space <= 0)
    return;
  int n = length < space ? length : space;
  std::memcpy(buffer, text, static_cast<size_t>(n));
  buffer[n < space ? n : space - 1] = 0;
}

void countUp(int& n) {
  if (n < INT_MAX)
    ++n;
}

// The x86 conversion: a value outside the 32-bit range, or NaN, becomes INT_MIN.
int truncateToInt(double x) {
  if (x > -2147483649.0 && x < 2147483648.0)
    return static_cast<int>(x);
  return INT_MIN;
}

// The number's text by its placeholder spec into text[32] (cut to 31 bytes); returns its length.
int printNumber(double x, const FormatArg::Spec& spec, char* text) {
  const int size = 32;
  char templ[32];
  int n;
  if (spec.conversion) {
    std::snprintf(templ, sizeof templ, "%%%c", spec.conversion);
    int v = truncateToInt(x);
    if (spec.conversion == 'x' || spec.conversion == 'X')
      n = std::snprintf(text, size, templ, static_cast<unsigned>(v));
    else
      n = std::snprintf(text, size, templ, v);
  } else if (spec.decimals > 0 || spec.fixed) {
    int width = spec.zeros;
    int decimals = spec.decimals;
    if (decimals > MAX_DECIMALS) {
      // The extra decimals are zeros; dropping them from the width too keeps the padding.
      width = width > decimals - MAX_DECIMALS ? width - (decimals - MAX_DECIMALS) : 0;
      decimals = MAX_DECIMALS;
    }
    if (width > MAX_WIDTH)
      width = MAX_WIDTH;
    if (width > 0)
      std::snprintf(templ, sizeof templ, "%%0%i.%if", width, decimals);
    else
      std::snprintf(templ, sizeof templ, "%%.%if", decimals);
    n = std::snprintf(text, size, templ, x);
  } else {
    n = std::snprintf(text, size, "%g", x);
  }
  if (n < 0) {
    text[0] = 0;
    return 0;
  }
  return n < size ? n : size - 1;
}

} // namespace

FormatArg::Spec FormatArg::parseSpec(const char* spec, int length) {
  Spec s = {0, 0, 0, false, false, false};
  for (int i = 0; i < length; ++i) {
    char c = spec[i];
    switch (c) {
    case 'x':
    case 'X':
    case 'd':
    case 'i':
      s.conversion = c;
      return s;
    case '.':
      s.point = true;
      break;
    case ',':
      s.grouping = true;
      break;
    case '0':
      if (s.point) {
        countUp(s.decimals);
      } else {
        countUp(s.zeros);
        s.fixed = true;
      }
      break;
    case '#':
      if (s.point)
        countUp(s.decimals);
      else
        s.fixed = true;
      break;
    default:
      break;
    }
  }
  return s;
}

int FormatArg::format(char* buffer, int space, const char* spec, int specLength) const {
  switch (type) {
  case TYPE_STRING:
    copyOut(buffer, space, text.data(), text.length());
    return text.length();
  case TYPE_NUMBER: {
    char digits[32];
    int n = printNumber(number, parseSpec(spec, specLength), digits);
    copyOut(buffer, space, digits, n);
    return n;
  }
  default:
    return 0;
  }
}

} // namespace lang
