#ifndef LUA_LUAQUOTED_H
#define LUA_LUAQUOTED_H

#include <cstddef>
#include <string>

namespace lua {

// Appends the bytes s[0, n) to out as they stand inside a Lua string
// constant: \" \\ \n \r \t, \ddd for the other control bytes and DEL
// (always three digits, so that a digit after it stays a byte of its own,
// also where the bytes are escaped in pieces), every other byte as it is.
void appendEscaped(std::string& out, const char* s, size_t n);

// The same between double quotes: a string constant on one line, as the
// table writer and the messages that show a script's string write it.
void appendQuoted(std::string& out, const char* s, size_t n);

} // namespace lua

#endif
