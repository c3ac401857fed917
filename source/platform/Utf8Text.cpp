#include "Utf8Text.h"

namespace platform {

namespace {

// The length of the well-formed UTF-8 sequence at p (at most n bytes), or 0:
// no overlong forms, no surrogates, nothing above U+10FFFF.
size_t sequenceLength(const unsigned char* p, size_t n) {
  unsigned char c = p[0];
  if (c < 0x80)
    return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF; // range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0)
      low = 0xA0;
    else if (c == 0xED)
      high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0)
      low = 0x90;
    else if (c == 0xF4)
      high = 0x8F;
  } else {
    return 0;
  }
  if (n < length || p[1] < low || p[1] > high)
    return 0;
  for (size_t i = 2; i < length; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF)
      return 0;
  }
  return length;
}

} // namespace

std::string escapeNonUtf8(const char* text, size_t length) {
  static const char digits[] = "0123456789abcdef";
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  std::string out;
  out.reserve(length);
  size_t i = 0;
  while (i < length) {
    size_t n = sequenceLength(p + i, length - i);
    if (n == 0) {
      char escape[4] = {'\\', 'x', digits[p[i] >> 4], digits[p[i] & 15]};
      out.append(escape, 4);
      ++i;
    } else {
      out.append(text + i, n);
      i += n;
    }
  }
  return out;
}

} // namespace platform
