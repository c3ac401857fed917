// Text that arrives from files and scripts: number parsing, word splitting,
// re-encoding between the Unicode encodings, and message patterns.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/Fuzz.h"
#include "lang/Format.h"
#include "lang/FormatException.h"
#include "lang/String.h"
#include "lang/UTFConverter.h"

// The first byte picks two encodings and the rest becomes one text. The number parser, the word
// splitter and the message pattern read it as a 0-terminated string, so a 0 byte inside ends it
// for them, while the decoder gets the full length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLogs();
  if (size == 0 || size > 1 << 16)
    return 0;
  // Bits 0 to 2 choose the source encoding and bits 3 to 5 the target, each from 1 to 8: byte 42
  // gives from 3 and to 6.
  const int from = 1 + data[0] % 8;
  const int to = 1 + (data[0] >> 3) % 8;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const char* begin = text.c_str();
  const char* limit = begin + text.size();

  const char* end = nullptr;
  int error = -1;
  lang::stringToDouble(begin, &end, &error);
  fuzz::check(end >= begin && end <= limit);

  char word[256];
  for (const char* p = begin; p < limit && *p;) {
    int n = lang::nextToken(p, word, &end);
    fuzz::check(n >= 0 && n <= 255 && word[n] == 0 && end > begin && end <= limit);
    // Without this, a call that consumes nothing would repeat forever.
    if (end == p)
      break;
    p = end;
  }

  lang::String decoded(data + 1, static_cast<int>(size - 1), lang::UTFConverter(from));
  fuzz::check(decoded.c_str()[decoded.length()] == 0);
  char encoded[64];
  int need = decoded.getBytes(encoded, sizeof encoded, lang::UTFConverter(to));
  fuzz::check(need >= 0);
  lang::String upper = decoded.toUpperCase();
  fuzz::check(upper.length() == decoded.length());

  try {
    lang::Format message(lang::String(begin), 1.5, "text", -7);
    char out[48];
    int full = message.format(out, sizeof out);
    // A length below 48 shows that the terminator lies inside out.
    fuzz::check(full >= 1 && std::char_traits<char>::length(out) < sizeof out);
    lang::String whole;
    message.format(whole);
  } catch (const lang::FormatException&) {
  }
  return 0;
}
