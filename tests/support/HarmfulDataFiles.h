#ifndef SUPPORT_HARMFULDATAFILES_H
#define SUPPORT_HARMFULDATAFILES_H

// Per-user files that a run bounded by instructions does not bound: each
// instruction costs the length of its strings.
#include <string>

namespace support {

// Straight-line doubling of the string s, count times.
inline std::string stringDoubling(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += "s=s..s ";
  return text;
}

// text, padded with a comment to size bytes.
inline std::string paddedTo(std::string text, size_t size) {
  text += "\n--";
  text.resize(size, '-');
  return text;
}

// 255 bytes: a 64 MB string compared with itself without end, about 23 ms a
// comparison.
inline std::string comparingFile() {
  return paddedTo("local s=\"0123456789abcdef\" " + stringDoubling(22) + "while not(s<s)do end", 255);
}

// 390 bytes: a 1 GiB string in the table, which loads but cannot be saved.
inline std::string gibStringFile() {
  return paddedTo("local s=\"x\"\n" + stringDoubling(30) + "\nname=s", 390);
}

} // namespace support

#endif
