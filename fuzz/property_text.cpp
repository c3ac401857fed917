// Property text as it arrives from particle-system description files: the
// parser must accept or refuse any bytes, and every pair it keeps must be
// found again by its key.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/Fuzz.h"
#include "io/IOException.h"
#include "io/PropertyParser.h"

namespace {

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLogs();
  if (size > 1 << 16)
    return 0;
  lang::String text;
  text.assign(reinterpret_cast<const char*>(data), static_cast<int>(size));

  io::PropertyParser parser;
  bool parsed = true;
  try {
    parser.parse(text, "fuzz.txt");
  } catch (const io::IOException&) {
    parsed = false;
  }
  fuzz::check(parser.text().length() <= text.length());

  const lang::Array<io::PropertyParser::Property>& pairs = parser.properties();
  for (int i = 0; i < pairs.size(); ++i) {
    const lang::String& key = pairs[i].key;
    const lang::String& value = pairs[i].value;
    for (int k = 0; k < key.length(); ++k)
      fuzz::check(!isSpace(key[k]) && key[k] != '=' && !(key[k] >= 'A' && key[k] <= 'Z'));
    for (int k = 0; k < value.length(); ++k)
      fuzz::check(value[k] != '\n' && value[k] != ';');
    fuzz::check(value.empty() || !isSpace(value[value.length() - 1]));
    if (parsed && i > 0)
      fuzz::check(pairs[i - 1].key.compareTo(key) <= 0);
  }

  if (!parsed)
    return 0;
  lang::Array<char> out;
  for (int i = 0; i < pairs.size() && i < 64; ++i) {
    const char* key = pairs[i].key.c_str();
    if (std::strlen(key) != static_cast<size_t>(pairs[i].key.length()))
      continue;  // a 0 byte inside: not reachable by a 0-terminated key
    fuzz::check(parser.find(key, out));
    fuzz::check(out.size() >= 1 && out[out.size() - 1] == 0);
    try {
      parser.getBoolean(key);
    } catch (const io::IOException&) {
    }
    try {
      parser.getInteger(key);
    } catch (const io::IOException&) {
    }
    try {
      parser.getNumber(key);
    } catch (const io::IOException&) {
    }
  }
  return 0;
}
