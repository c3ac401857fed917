#include "io/FileBundle.h"

#include "io/DataCorruptedException.h"
#include "io/FileInputStream.h"
#include "io/PathName.h"
#include "lang/Allocate.h"
#include "lang/Exception.h"

#include <climits>
#include <cstdint>
#include <memory>

namespace io {

namespace {

FileBundle* s_global = nullptr;

[[noreturn]] void throwCorrupted() {
  throwDataCorruptedException(lang::Format("FileBundle corrupted"));
}

// Walks the tokens of [p, end): runs of ',' and '\n' separate them.
class Tokens {
public:
  Tokens(const char* text, const char* end) : p_(text), end_(end) {}

  // The next token; false when the text has none left.
  bool next(lang::String& token) {
    while (p_ < end_ && isSeparator(*p_))
      ++p_;
    if (p_ == end_)
      return false;
    const char* begin = p_;
    while (p_ < end_ && !isSeparator(*p_))
      ++p_;
    token.assign(begin, static_cast<int>(p_ - begin));
    return true;
  }

private:
  static bool isSeparator(char c) { return c == ',' || c == '\n'; }

  const char* p_;
  const char* end_;
};

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Base 10 from the start of text: leading white space and a sign allowed,
// the rest after the digits ignored, no digits 0, clamped to 32 bits.
int decimal(const lang::String& text) {
  const char* p = text.c_str();
  while (isSpace(*p))
    ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+')
    ++p;
  std::int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (value <= INT_MAX)
      value = value * 10 + (*p - '0');
  if (negative)
    value = -value;
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

FileDescriptor lookup(const lang::String& name) {
  if (!s_global || !s_global->containsKey(name))
    lang::throwException(lang::Format("File not found in bundle"));
  return s_global->files().get(name);
}

} // namespace

FileBundle::FileBundle() {}

FileBundle::~FileBundle() {}

void FileBundle::load(const lang::String& baseDirectory, FileBundle* bundle,
                      const lang::String& indexPath) {
  FileInputStream in(indexPath);
  const int n = in.available();
  // A file of INT_MAX bytes or more (the count is clamped) is no index.
  if (n < 0 || n == INT_MAX)
    throwCorrupted();
  std::unique_ptr<char[]> text(lang::allocateArray<char>(n + 1));
  const int got = in.read(text.get(), n);
  parse(baseDirectory, bundle, text.get(), got);
}

void FileBundle::parse(const lang::String& baseDirectory, FileBundle* bundle, const char* text,
                       int length) {
  // The text ends at its first 0 byte.
  const char* end = text;
  for (const char* limit = text + (length > 0 ? length : 0); end < limit && *end;)
    ++end;
  Tokens tokens(text, end);
  lang::String token;
  if (!tokens.next(token))
    throwCorrupted();
  do {
    const lang::String dataFile = PathName(baseDirectory, token).path();
    if (!tokens.next(token))
      throwCorrupted();
    const lang::String name = PathName(baseDirectory, token).path();
    if (!tokens.next(token))
      throwCorrupted();
    const int offset = decimal(token);
    if (!tokens.next(token))
      throwCorrupted();
    const int size = decimal(token);
    if (offset < 0 || size < 0)
      throwCorrupted();
    bundle->add(name, dataFile, offset, size);
  } while (tokens.next(token));
}

void FileBundle::add(const lang::String& key, const lang::String& dataFile, int offset, int size) {
  files_.put(key, FileDescriptor(dataFile, offset, size));
}

void FileBundle::setGlobalBundle(FileBundle* bundle) { s_global = bundle; }

FileBundle* FileBundle::globalBundle() { return s_global; }

int FileBundle::getOffset(const lang::String& name) { return lookup(name).offset; }

int FileBundle::getSize(const lang::String& name) { return lookup(name).size; }

lang::String FileBundle::getDataFile(const lang::String& name) { return lookup(name).dataFile; }

} // namespace io
