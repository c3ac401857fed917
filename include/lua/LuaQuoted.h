#ifndef LUA_LUAQUOTED_H
#define LUA_LUAQUOTED_H

#include <cstddef>
#include <string>

namespace lua {

// Appends s[0, n) to out as a Lua string constant on one line: between
// double quotes, with \" \\ \n \r \t, \ddd for the other control bytes and
// DEL (always three digits, so that a digit after it stays a byte of its
// own), and every other byte as it is. The table writer and the messages
// that show a script's string use it.
void appendQuoted(std::string& out, const char* s, size_t n);

} // namespace lua

#endif
