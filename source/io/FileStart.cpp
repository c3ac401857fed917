/*
 * Describes the first bytes of some data, up to eight, as a phrase. Printable ASCII is shown as it
 * is; other bytes, quotes and backslashes appear in hex, so a line break reads \x0A.
 */
#include "io/FileStart.h"

#include <cstdio>

namespace io {

namespace {

const int SHOWN = 8;

} // namespace

lang::String fileStart(const void* bytes, int count) {
  if (count <= 0)
    return "it is empty";
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  lang::String text("it begins with \"");
  for (int i = 0; i < count && i < SHOWN; ++i) {
    // Fits the longest form, the four characters of \xFF, and the closing 0.
    char c[5];
    if (p[i] >= 0x20 && p[i] < 0x7F && p[i] != '"' && p[i] != '\\')
      std::snprintf(c, sizeof c, "%c", p[i]);
    else
      std::snprintf(c, sizeof c, "\\x%02X", p[i]);
    text = text + c;
  }
  return text + "\"";
}

} // namespace io
