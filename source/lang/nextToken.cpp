/*
 * Copies the next whitespace-separated word into dst and points end behind it, so repeated calls
 * walk through a text; a result of 0 means no word was left.
 */
#include "lang/String.h"

#include <cctype>

namespace lang {

int nextToken(const char* src, char* dst, const char** end) {
  const int kMaxWord = 255;  // dst holds 256 bytes
  if (!src) {
    if (dst)
      dst[0] = 0;
    if (end)
      *end = src;
    return 0;
  }
  while (*src && std::isspace(static_cast<unsigned char>(*src)))
    ++src;
  const char* word = src;
  while (*src && !std::isspace(static_cast<unsigned char>(*src)))
    ++src;
  if (end)
    *end = src;
  // A longer word is cut to 255 bytes, yet end already lies behind the whole word, so its rest is
  // not returned as another one.
  int n = src - word > kMaxWord ? kMaxWord : static_cast<int>(src - word);
  if (dst) {
    for (int i = 0; i < n; ++i)
      dst[i] = word[i];
    dst[n] = 0;
  }
  return n;
}

} // namespace lang
