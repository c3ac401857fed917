/*
 * Refuses names that could lead out of the folder they are joined to: a leading separator, a colon
 * in second place, an embedded 0 byte or a ".." component. checkConfinedName turns the refusal
 * into an exception.
 */
#include "io/ConfinedName.h"

#include "lang/Exception.h"
#include "lang/Format.h"

#include <cstring>

namespace io {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

} // namespace

bool isConfinedName(const lang::String& name) {
  const char* s = name.c_str();
  const int n = name.length();
  if (n > 0 && isSeparator(s[0]))
    return false;
  if (n > 1 && s[1] == ':')
    return false;
  // The system would see only the part before a 0 byte.
  if (std::strlen(s) != static_cast<size_t>(n))
    return false;
  // Takes one component per round. "a/../b" fails at its second one, while "a..b" is a single
  // component of four characters and passes.
  for (int at = 0; at <= n;) {
    int end = at;
    while (end < n && !isSeparator(s[end]))
      ++end;
    if (end - at == 2 && s[at] == '.' && s[at + 1] == '.')
      return false;
    at = end + 1;
  }
  return true;
}

void checkConfinedName(const char* function, const lang::String& name) {
  if (!isConfinedName(name))
    lang::throwException(
        lang::Format("{0}: the name {1} leaves its folder (absolute or with ..)", function, name));
}

} // namespace io
