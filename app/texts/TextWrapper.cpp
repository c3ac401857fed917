#include "texts/TextWrapper.h"

#include "game/Resources.h"
#include "lang/OutOfMemoryException.h"
#include "lang/TempBuffer.h"
#include "lang/UTFConverter.h"

#include <algorithm>
#include <climits>

namespace {

enum : unsigned short {
  LINE_FEED = 0x0A,
  SPACE = 0x20,
  HYPHEN = 0x2D,
  ZERO_WIDTH_SPACE = 0x200B,
};

bool isBreak(unsigned short c) {
  return c == LINE_FEED || c == SPACE || c == HYPHEN || c == ZERO_WIDTH_SPACE;
}

bool isHighSurrogate(unsigned short c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(unsigned short c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Whether a cut before unit i would split a surrogate pair.
bool insidePair(const unsigned short* units, int n, int i) {
  return i > 0 && i < n && isHighSurrogate(units[i - 1]) && isLowSurrogate(units[i]);
}

// The units of a word too wide for a line (from start, count of them) that
// go on the line: the longest run narrower than maxWidth, at least one
// character; 0 only for an empty word at a line feed.
int cutWord(const unsigned short* units, int n, int start, int count, float maxWidth,
            const TextWrapper::Measure& width) {
  int take = 0;
  // "Not narrower" rather than "as wide or wider": a NaN width stops at once.
  while (take < count && width(start, take + 1) < maxWidth)
    ++take;
  if (insidePair(units, n, start + take))
    --take;
  if (take > 0)
    return take;
  if (units[start] == LINE_FEED)
    return 0;
  return insidePair(units, n, start + 1) ? 2 : 1;
}

} // namespace

int TextWrapper::wrap(const unsigned short* units, int n, float maxWidth, const Measure& width,
                      lang::Array<Line>* lines) {
  lines->clear();
  int widest = 0;
  int pos = 0;
  // The first break character at or after pos (n: none). pos never goes
  // back, so each unit is scanned once, also in a word cut over many lines.
  int nextBreak = -1;
  while (pos < n) {
    const int start = pos;
    int words = 0;
    int end = n;
    for (;;) {
      if (nextBreak < pos)
        for (nextBreak = pos; nextBreak < n && !isBreak(units[nextBreak]);)
          ++nextBreak;
      int brk = nextBreak;
      if (brk < n && units[brk] == HYPHEN)
        ++brk;
      if (width(start, brk - start) < maxWidth) {
        ++words;
        end = pos = brk;
        if (brk >= n || units[brk] == LINE_FEED)
          break;
        while (pos < n && (units[pos] == SPACE || units[pos] == ZERO_WIDTH_SPACE))
          ++pos;
        if (pos >= n)
          break;
      } else {
        if (words == 0)
          end = pos = start + cutWord(units, n, start, brk - start, maxWidth, width);
        break;
      }
    }
    widest = std::max(widest, width(start, end - start));
    lines->add(Line{start, end});
    if (pos < n && units[pos] == LINE_FEED)
      ++pos;
  }
  return widest;
}

int TextWrapper::wrap(game::Resources& resources, const lang::String& text, float maxWidth,
                      lang::Array<lang::String>* lines) {
  lines->clear();
  if (text.length() > (INT_MAX - 16) / 2)
    lang::throwOutOfMemory();
  // A UTF-16 unit for every byte at most.
  lang::TempBuffer buffer(2 * (text.length() + 1));
  unsigned char* bytes = static_cast<unsigned char*>(buffer.data());
  const int written =
      text.getBytes(bytes, buffer.size(), lang::UTFConverter(lang::UTFConverter::UTF16LE));
  const int n = std::min(written / 2, text.length());
  lang::Array<unsigned short> units(n, 0);
  for (int i = 0; i < n; ++i)
    units[i] = static_cast<unsigned short>(bytes[2 * i] | bytes[2 * i + 1] << 8);

  // The widths of units [0, i) at i, from the font's width of each unit: a
  // range is measured in constant time, as the font's getStringWidth would
  // measure it (a sum that saturates at the int range).
  lang::Array<long long> before;
  if (n > 0) {
    lang::Array<int> widths(n, 0);
    resources.getUnitWidths(units.data(), n, widths.data());
    before.resize(n + 1);
    before[0] = 0;
    for (int i = 0; i < n; ++i)
      before[i + 1] = before[i] + widths[i];
  }
  lang::Array<Line> ranges;
  const int widest = wrap(units.data(), n, maxWidth,
                          [&](int start, int count) {
                            const long long w = before[start + count] - before[start];
                            return int(std::max<long long>(INT_MIN,
                                                           std::min<long long>(INT_MAX, w)));
                          },
                          &ranges);
  const lang::UTFConverter utf16(lang::UTFConverter::UTF16LE);
  for (const Line& line : ranges)
    lines->add(lang::String(bytes + 2 * line.start, 2 * (line.end - line.start), utf16));
  return widest;
}
