#ifndef TESTS_LUA_DATAFILESHAPES_H
#define TESTS_LUA_DATAFILESHAPES_H

// Builders of per-user files of a given shape and size, and what the
// interpreter's hash puts into one chain.
#include "../support/HarmfulDataFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace datafiles {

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

// count strings of 24 bytes that Lua 5.1's hash, which takes every byte of
// a string under 32 bytes, leaves with one remainder by 2^16, so that they
// share one chain of every table and string table of up to 2^16 slots: 22
// letters that count, after two bytes (not 0) chosen to give that
// remainder.
inline std::vector<std::string> collidingShortNames(size_t count) {
  const uint32_t MASK = 0xffff, TARGET = 0x5a5a;
  auto step = [](uint32_t h, uint32_t byte) { return h ^ ((h << 5) + (h >> 2) + byte); };
  std::vector<std::string> names;
  for (uint32_t i = 0; names.size() < count; ++i) {
    std::string s(24, 'a');
    for (uint32_t at = 2, n = i; at < 24; ++at, n /= 26)
      s[at] = static_cast<char>('a' + n % 26);
    uint32_t h = 24;
    for (size_t at = 24; at > 2; --at)
      h = step(h, static_cast<unsigned char>(s[at - 1]));
    for (uint32_t second = 0; second < 256 && names.size() < count; ++second) {
      const uint32_t h1 = step(h, second);
      const uint32_t first = ((TARGET ^ h1) - ((h1 << 5) + (h1 >> 2))) & MASK;
      if (first != 0 && first < 256 && second != 0) {
        s[0] = static_cast<char>(first);
        s[1] = static_cast<char>(second);
        names.push_back(s);
      }
    }
  }
  return names;
}

// s as a Lua string literal: bytes other than letters and digits as \ddd.
inline std::string luaQuoted(const std::string& s) {
  std::string text = "\"";
  for (unsigned char c : s) {
    if (std::isalnum(c)) {
      text += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03u", c);
      text += escape;
    }
  }
  return text + "\"";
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

// The table t with the keys given (their texts: numbers, quoted strings),
// each set to 1, as the writer writes a table too large for one function:
// in parts of 100 keys.
inline std::string keysInParts(const std::vector<std::string>& keys) {
  auto line = [&](int i) { return "    t[" + keys[static_cast<size_t>(i)] + "] = 1\n"; };
  std::string text = "t = (function() local t = {};\n";
  for (size_t i = 0; i < keys.size(); i += 100)
    text += part(static_cast<int>(i), static_cast<int>(std::min<size_t>(100, keys.size() - i)), line);
  return text + "return t end)()\n";
}

// A per-user file made to share hash chains, of at least size bytes.
struct CraftedFile {
  const char* what;
  std::function<std::string(size_t)> file;
  bool loads; // the interpreter's hash keeps it apart: it loads
};

// The crafted shapes, in the writer's forms (lines, nested tables, lists,
// parts): the 24-byte strings of collidingShortNames as keys and values,
// numbers of one residue (collidingNumbers) as keys and in a list, and the
// 32-byte names that Lua 5.1's hash takes alike, which load.
inline const std::vector<CraftedFile>& craftedFiles() {
  static const std::vector<std::string> names = collidingShortNames(40000);
  auto name = [](int i) { return luaQuoted(names[static_cast<size_t>(i) % names.size()]); };
  // Numbers for a file of size bytes: seven eighths of the largest power of
  // 2 that takes at most 16 bytes each, so that the table or the constants
  // of the list fill most of their last size, in which they collide.
  auto numbers = [](size_t size) {
    size_t nodes = 1;
    while (nodes * 2 * 16 <= size)
      nodes *= 2;
    return collidingNumbers(nodes / 8 * 7);
  };
  // text, padded with a comment to at least size bytes.
  auto atLeast = [](const std::string& text, size_t size) {
    return text.size() < size ? support::paddedTo(text, size) : text;
  };
  static const std::vector<CraftedFile> files = {
      {"strings as keys",
       [=](size_t n) { return repeated(n, "local t = {}\n", [&](int i) { return "t[" + name(i) + "] = 1\n"; }) + "made = t\n"; },
       false},
      {"strings as values",
       [=](size_t n) { return repeated(n, "", [&](int i) { return "v" + std::to_string(i) + " = " + name(i) + "\n"; }); },
       false},
      {"keys and values",
       [=](size_t n) {
         return repeated(n, "local t = {}\n", [&](int i) { return "t[" + name(2 * i) + "] = " + name(2 * i + 1) + "\n"; }) +
                "made = t\n";
       },
       false},
      {"keys in a nested table",
       [=](size_t n) { return repeated(n, "t = {\n", [&](int i) { return "    [" + name(i) + "] = 1,\n"; }) + "\n}\n"; },
       false},
      {"keys in parts",
       [=](size_t n) {
         std::vector<std::string> keys;
         for (size_t bytes = 0; bytes < n; bytes += 40)
           keys.push_back(name(static_cast<int>(keys.size())));
         return atLeast(keysInParts(keys), n);
       },
       false},
      {"number keys",
       [=](size_t n) {
         std::string text = "t = {\n";
         for (const std::string& x : numbers(n))
           text += "    [" + x + "] = 1,\n";
         return atLeast(text + "\n}\n", n);
       },
       false},
      {"numbers in a list",
       [=](size_t n) {
         std::string text = "list = {\n    ";
         for (const std::string& x : numbers(n))
           text += x + ",";
         return atLeast(text + "\n}\n", n);
       },
       false},
      {"number keys in parts", [=](size_t n) { return atLeast(keysInParts(numbers(n)), n); }, false},
      {"32-byte names alike to Lua 5.1 as keys", [](size_t n) { return repeated(n, "", collidingNameLine); },
       true},
      {"32-byte names alike to Lua 5.1 as values",
       [](size_t n) {
         return repeated(n, "", [](int i) { return "v" + std::to_string(i) + " = \"" + collidingName(i) + "\"\n"; });
       },
       true},
  };
  return files;
}

// Ordinary texts of 32 to 200 bytes whose bytes that Lua 5.1 hashes are
// alike, as games write them: the i-th log line, name or path, and keys
// of about 130 bytes with a counter of 6 decimal, hexadecimal or
// alphanumeric digits in front, inside or at the end. Lua 5.1's hash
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

// The digits of i, 6 of them in base 10 (DECIMAL), 16 or 36 (letters and
// digits), with zeros in front.
enum CounterBase { DECIMAL = 10, HEXADECIMAL = 16, ALPHANUMERIC = 36 };
inline std::string counter(CounterBase base, int i) {
  std::string digits(6, '0');
  for (size_t at = digits.size(); at > 0 && i > 0; --at, i /= base)
    digits[at - 1] = "0123456789abcdefghijklmnopqrstuvwxyz"[i % base];
  return digits;
}

// The two halves of a 120-byte key around its counter.
inline const std::string MIDDLE_LEFT = "saves/the_northern_kingdom/castles/keep/walls/stones_of_the_";
inline const std::string MIDDLE_RIGHT = "old_gate_by_the_masons_and_the_carpenters_of_the_old_harbour";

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
      {"decimal counters in front", [](int i) { return counter(DECIMAL, i) + MIDDLE_LEFT + MIDDLE_RIGHT; }},
      {"decimal counters inside", [](int i) { return MIDDLE_LEFT + counter(DECIMAL, i) + MIDDLE_RIGHT; }},
      {"decimal counters at the end", [](int i) { return MIDDLE_LEFT + MIDDLE_RIGHT + counter(DECIMAL, i) + "."; }},
      {"hexadecimal counters in front", [](int i) { return counter(HEXADECIMAL, i) + MIDDLE_LEFT + MIDDLE_RIGHT; }},
      {"hexadecimal counters inside", [](int i) { return MIDDLE_LEFT + counter(HEXADECIMAL, i) + MIDDLE_RIGHT; }},
      {"hexadecimal counters at the end",
       [](int i) { return MIDDLE_LEFT + MIDDLE_RIGHT + counter(HEXADECIMAL, i) + "."; }},
      {"alphanumeric counters in front", [](int i) { return counter(ALPHANUMERIC, i) + MIDDLE_LEFT + MIDDLE_RIGHT; }},
      {"alphanumeric counters inside", [](int i) { return MIDDLE_LEFT + counter(ALPHANUMERIC, i) + MIDDLE_RIGHT; }},
      {"alphanumeric counters at the end",
       [](int i) { return MIDDLE_LEFT + MIDDLE_RIGHT + counter(ALPHANUMERIC, i) + "."; }},
      {"128-byte keys ending in 4 hexadecimal digits",
       [](int i) { return MIDDLE_LEFT + MIDDLE_RIGHT + counted("_of%04x.", i % 65536); }},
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
