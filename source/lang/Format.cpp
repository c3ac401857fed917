/*
 * Expands a pattern with up to four arguments into text. The buffer version does the work: it
 * copies plain characters, lets each argument write its own placeholder, and returns the full size
 * needed even when the output was cut. The String versions rely on that size, trying a local
 * buffer first and formatting again into a heap block when it is too small.
 */
#include "lang/Format.h"

#include "lang/FormatException.h"
#include "lang/OutOfMemoryException.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace lang {

namespace {

// count + length, held below INT_MAX so that the result (count + 1) is an int.
int advance(int count, int length) {
  // Compared by subtraction because count + length could overflow; count stays at or below INT_MAX
  // - 1, so the right side is not negative.
  return length < INT_MAX - 1 - count ? count + length : INT_MAX - 1;
}

// The faulty pattern goes in as an argument, so its braces are copied and not parsed again.
[[noreturn]] void malformed(const char* pattern, const String& text, int position) {
  throwFormatException(FormatException(Format(pattern, text, position)));
}

} // namespace

Format::Format() : argCount_(0) {}

Format::Format(const String& pattern) : pattern_(pattern), argCount_(0) {}

Format::Format(const String& pattern, const FormatArg& a0) : pattern_(pattern), argCount_(1) {
  args_[0] = a0;
}

Format::Format(const String& pattern, const FormatArg& a0, const FormatArg& a1)
    : pattern_(pattern), argCount_(2) {
  args_[0] = a0;
  args_[1] = a1;
}

Format::Format(const String& pattern, const FormatArg& a0, const FormatArg& a1,
               const FormatArg& a2)
    : pattern_(pattern), argCount_(3) {
  args_[0] = a0;
  args_[1] = a1;
  args_[2] = a2;
}

Format::Format(const String& pattern, const FormatArg& a0, const FormatArg& a1,
               const FormatArg& a2, const FormatArg& a3)
    : pattern_(pattern), argCount_(4) {
  args_[0] = a0;
  args_[1] = a1;
  args_[2] = a2;
  args_[3] = a3;
}

int Format::format(char* buffer, int size) const {
  if (size < 1)
    return 1;
  const char* p = pattern_.data();
  const int n = pattern_.length();
  int count = 0;
  bool escape = false;
  for (int i = 0; i < n; ++i) {
    char c = p[i];
    if (c == '\\' && !escape) {
      escape = true;
      continue;
    }
    // A brace that is the last character opens no placeholder and is copied as it is.
    if (c == '{' && !escape && i + 1 < n) {
      const void* found = std::memchr(p + i + 1, '}', static_cast<size_t>(n - i - 1));
      if (!found)
        malformed("Failed to format \"{0}\", '}' not found after {1}", pattern_, i + 1);
      int close = static_cast<int>(static_cast<const char*>(found) - p);
      if (close == i + 1)
        malformed("Failed to format \"{0}\", argument index not found at {1}", pattern_, close);
      if (!std::isdigit(static_cast<unsigned char>(p[i + 1])))
        malformed("Failed to format \"{0}\", digit expected at {1}", pattern_, i + 1);
      int index = p[i + 1] - '0';
      if (index >= argCount_)
        malformed("Failed to format \"{0}\", invalid argument index at {1}", pattern_, i + 1);
      int spec = i + 2;
      // One comma after the index only separates it from the spec: {0,0.00} passes 0.00 on.
      if (spec < close && p[spec] == ',')
        ++spec;
      // Once the buffer is full the argument gets no space but still reports its length. With size
      // 8, "ab{0}" and a 10-byte string, count goes from 2 to 12, the buffer keeps 7 bytes and a
      // terminator, and 13 is returned.
      int at = count < size ? count : size;
      count = advance(count, args_[index].format(buffer + at, size - at, p + spec, close - spec));
      i = close;
      continue;
    }
    if (count < size)
      buffer[count] = c;
    count = advance(count, 1);
    escape = false;
  }
  buffer[count < size ? count : size - 1] = 0;
  return count + 1;
}

void Format::format(String& out) const {
  char local[512];
  int needed = format(local, sizeof local);
  if (needed < static_cast<int>(sizeof local)) {
    out.assign(local, static_cast<int>(std::strlen(local)));
    return;
  }
  // A count held at its limit by advance comes back as INT_MAX and ends here, before needed + 2
  // could overflow.
  if (needed > INT_MAX - 2)
    throwOutOfMemory();
  const int size = needed + 2;
  std::unique_ptr<char[]> whole(new (std::nothrow) char[size]());
  if (!whole)
    throwOutOfMemory();
  format(whole.get(), size);
  out.assign(whole.get(), static_cast<int>(std::strlen(whole.get())));
}

String Format::format() const {
  String s;
  format(s);
  return s;
}

} // namespace lang
