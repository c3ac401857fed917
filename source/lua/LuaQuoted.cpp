/*
 * Appends byte runs to a string with control bytes, double quotes and backslashes escaped, with or
 * without surrounding quotes. A table built on first use maps each byte to its escape, and
 * unescaped stretches are copied in one piece.
 */
#include "lua/LuaQuoted.h"

namespace lua {

namespace {

// The escape of each byte, empty for a byte written as it is.
struct Escapes {
  char text[256][5];
  Escapes() {
    for (int c = 0; c < 256; ++c) {
      text[c][0] = 0;
      if (c < 0x20 || c == 0x7f) {
        text[c][0] = '\\';
        // Three digits even for small codes, so that a digit following in the text is not read as
        // part of the escape: byte 27 becomes \027.
        text[c][1] = static_cast<char>('0' + c / 100);
        text[c][2] = static_cast<char>('0' + c / 10 % 10);
        text[c][3] = static_cast<char>('0' + c % 10);
        text[c][4] = 0;
      }
    }
    const char* const named[][2] = {{"\"", "\\\""}, {"\\", "\\\\"}, {"\n", "\\n"},
                                    {"\r", "\\r"},   {"\t", "\\t"}};
    for (const auto& e : named) {
      char* to = text[static_cast<unsigned char>(e[0][0])];
      to[0] = e[1][0];
      to[1] = e[1][1];
      // Ends the text after two characters, hiding the digits left from the decimal form: \010
      // becomes \n.
      to[2] = 0;
    }
  }
};

const Escapes& escapes() {
  static const Escapes table;
  return table;
}

} // namespace

void appendEscaped(std::string& out, const char* s, size_t n) {
  const Escapes& e = escapes();
  size_t plain = 0; // the start of the bytes not appended yet, none escaped
  for (size_t i = 0; i < n; ++i) {
    const char* escape = e.text[static_cast<unsigned char>(s[i])];
    if (!escape[0])
      continue;
    out.append(s + plain, i - plain);
    out += escape;
    plain = i + 1;
  }
  out.append(s + plain, n - plain);
}

void appendQuoted(std::string& out, const char* s, size_t n) {
  out += '"';
  appendEscaped(out, s, n);
  out += '"';
}

} // namespace lua
