#ifndef TESTS_LUA_DATAFILESHAPES_H
#define TESTS_LUA_DATAFILESHAPES_H

// Builders of per-user files of a given shape and size, and what the
// interpreter's hash puts into one chain.
#include "../support/HarmfulDataFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace datafiles {

using support::threadSeconds;

// Lines of line(i) for i = 0, 1, ... after head, to at least size bytes.
inline std::string repeated(size_t size, const std::string& head,
                            const std::function<std::string(int)>& line) {
  std::string text = head;
  for (int i = 0; text.size() < size; ++i)
    text += line(i);
  return text;
}

// "(function()\n<lines>end)();\n": a part, as the writer writes a file too
// large for one function's constants.
inline std::string part(int first, int count, const std::function<std::string(int)>& line) {
  std::string text = "(function()\n";
  for (int i = first; i < first + count; ++i)
    text += line(i);
  return text + "end)();\n";
}

// The i-th of 32-byte names that share one hash: Lua 5.1 hashes every
// second byte of a string of 32 to 63 bytes (those at odd positions), so
// the names differ only in the others.
inline std::string collidingName(int i) {
  std::string name(32, 'h');
  for (size_t at = 0; at < name.size(); at += 2) {
    name[at] = static_cast<char>('a' + i % 26);
    i /= 26;
  }
  return name;
}

// count numbers (as their shortest text that reads back) that share one
// chain in a table of 2^k nodes, the least k that gives room for count
// keys and an eighth more (a constructor's rounding): their bit patterns
// leave one remainder by 2^k - 1, by which such a table places a number.
// At most about 2^32 / 2^k of them: enough up to about 60,000.
inline std::vector<std::string> collidingNumbers(size_t count) {
  uint64_t nodes = 1;
  while (nodes < count + count / 8 + 16)
    nodes *= 2;
  const uint64_t divisor = nodes - 1;
  std::vector<std::string> numbers;
  for (uint64_t bits = 1; numbers.size() < count && bits < (uint64_t(1) << 32); bits += divisor) {
    uint32_t pattern = static_cast<uint32_t>(bits);
    if ((pattern & 0x7f800000u) == 0x7f800000u || (pattern & 0x7fffffffu) == 0)
      continue; // infinities, NaN and zeros
    float value;
    std::memcpy(&value, &pattern, sizeof value);
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    numbers.push_back(text);
  }
  return numbers;
}

// "name = 1\n" with the i-th of the names that share one hash.
inline std::string collidingNameLine(int i) { return collidingName(i) + " = 1\n"; }

// The table t with the keys given (numbers' texts), each set to 1, as the
// writer writes a table too large for one function: in parts of 100 keys.
inline std::string numberKeysInParts(const std::vector<std::string>& keys) {
  auto line = [&](int i) { return "    t[" + keys[static_cast<size_t>(i)] + "] = 1\n"; };
  std::string text = "t = (function() local t = {};\n";
  for (size_t i = 0; i < keys.size(); i += 100)
    text += part(static_cast<int>(i), static_cast<int>(std::min<size_t>(100, keys.size() - i)), line);
  return text + "return t end)()\n";
}

// Ordinary texts of 32 to 200 bytes whose bytes that Lua 5.1 hashes are
// alike, as games write them: the i-th log line, name or path. The hash
// takes every (length / 32 + 1)-th byte from the end, so of a counter only
// some digits count, or none: the log lines share 100 hashes, the names
// 1,000 and 100, the paths (182 bytes, whose counter the hash skips but
// for its first digit, 0 below 100,000) one.
struct LongText {
  const char* what;
  std::string (*text)(int i);
};

inline std::string counted(const char* pattern, int i) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, i);
  return text;
}

inline const std::vector<LongText>& longTexts() {
  static const std::vector<LongText> texts = {
      {"log lines",
       [](int i) { return counted("event %06d: the player launched a stone at the castle of level 3", i); }},
      {"names with a counter in front",
       [](int i) { return counted("%06d_knight_of_the_northern_castle_tower", i); }},
      {"names with a counter inside",
       [](int i) { return counted("knight_of_the_northern_%06d_castle_tower", i); }},
      {"paths with a long common prefix",
       [](int i) {
         return counted("/home/player/.local/share/trebuchet/levels/custom/the_northern_kingdom/castles/"
                        "tower_%06d/keep/walls/stones_of_the_old_gate_by_masons_and_the_carpenters_of_"
                        "the_old_harbour_town.lua",
                        i);
       }},
  };
  return texts;
}

// A file of the table "made" of about size bytes, in the writer's form of a
// table too large for one function (parts of 10,000 entries): the
// texts as a list's values, or as keys (each set to true).
inline std::string longTextsFile(const LongText& shape, bool asKeys, size_t size) {
  auto line = [&](int i) {
    const std::string quoted = "\"" + shape.text(i) + "\"";
    return asKeys ? "    t[" + quoted + "] = true\n" : "    t[" + std::to_string(i + 1) + "] = " + quoted + "\n";
  };
  std::string text = "made = (function() local t = {};\n";
  for (int i = 0; text.size() < size;) {
    text += "(function()\n";
    for (int k = 0; k < 10000 && text.size() < size; ++k)
      text += line(i++);
    text += "end)();\n";
  }
  return text + "return t end)()\n";
}

} // namespace datafiles

#endif
