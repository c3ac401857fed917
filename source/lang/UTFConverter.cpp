/*
 * Converts single code points between ints and bytes in ASCII, UTF-8, UTF-16 or UTF-32, as type_
 * selects. decode reads one from the front of a range and reports the bytes consumed; encode
 * writes one and reports the bytes written. Callers walk a text by advancing by those counts. Both
 * return false when the range is too short, and the helpers for UTF-8 and UTF-16 rely on the
 * lengths computed here.
 */
#include "lang/UTFConverter.h"

namespace lang {

namespace {

// The bytes D8 3D give 0xD83D as big-endian and 0x3DD8 as little-endian.
unsigned read16(const unsigned char* p, bool bigEndian) {
  return bigEndian ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
}

void write16(unsigned char* p, unsigned unit, bool bigEndian) {
  p[bigEndian ? 0 : 1] = static_cast<unsigned char>(unit >> 8);
  p[bigEndian ? 1 : 0] = static_cast<unsigned char>(unit);
}

bool decodeUTF8(const unsigned char* p, long avail, int* consumed, int* codePoint) {
  unsigned lead = p[0];
  *consumed = 1;
  if (lead < 0x80) {
    *codePoint = static_cast<int>(lead);
    return true;
  }
  // The leading ones of the first byte give the sequence length: 0xE2 is 11100010 in binary, so
  // three bytes.
  int len = 0;  // leading one bits
  while (len < 8 && (lead & (0x80u >> len)))
    ++len;
  // Returning before the loop keeps it from reading past avail; consumed stays 1.
  if (len < 2 || len > 4 || avail < len)
    return false;  // continuation byte, over-long lead, or cut off
  // The mask keeps the payload of the lead, and each further byte adds six bits: E2 82 AC gives 2,
  // then 0x82, then 0x20AC.
  unsigned cp = lead & ((1u << (7 - len)) - 1);
  for (int i = 1; i < len; ++i)
    cp = cp << 6 | (p[i] & 0x3Fu);
  *consumed = len;
  *codePoint = static_cast<int>(cp);
  return true;
}

bool decodeUTF16(const unsigned char* p, long avail, bool bigEndian, int* consumed,
                 int* codePoint) {
  if (avail < 2) {
    *consumed = 0;
    return false;
  }
  unsigned first = read16(p, bigEndian);
  *consumed = 2;
  // Only a unit from 0xD800 to 0xDBFF starts a pair; other units are returned as they are.
  if (first < 0xD800 || first > 0xDBFF) {
    *codePoint = static_cast<int>(first);
    return true;
  }
  if (avail < 4)
    return false;
  // Each half carries ten bits: 0xD83D and 0xDE00 give 0x3D * 1024 + 0x200 + 0x10000 = 0x1F600.
  unsigned second = read16(p + 2, bigEndian);
  *consumed = 4;
  *codePoint = static_cast<int>((first - 0xD800) * 1024 + (second - 0xDC00) + 0x10000);
  return true;
}

bool encodeUTF8(unsigned char* p, long space, unsigned cp, int* written) {
  int len = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp <= 0xFFFF ? 3 : cp < 0x200000 ? 4 : 0;
  if (len == 0 || space < len)
    return false;
  if (len == 1) {
    p[0] = static_cast<unsigned char>(cp);
  } else {
    static const unsigned char kLead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
    // Fills from the last byte back, six bits at a time, leaving the top bits for the lead: 0x20AC
    // writes AC, then 82, and the remaining 2 makes E2.
    for (int i = len - 1; i > 0; --i, cp >>= 6)
      p[i] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    p[0] = static_cast<unsigned char>(kLead[len] | cp);
  }
  *written = len;
  return true;
}

bool encodeUTF16(unsigned char* p, long space, bool bigEndian, unsigned cp, int* written) {
  if (cp < 0x10000) {
    if (space < 2)
      return false;
    write16(p, cp, bigEndian);
    *written = 2;
    return true;
  }
  if (space < 4)
    return false;
  // 0x1F600 less 0x10000 is 0xF600; its upper bits, 0x3D, give 0xD83D.
  write16(p, 0xD800 + ((cp - 0x10000) >> 10), bigEndian);
  // Subtracting 0x10000 would not alter the low ten bits, so cp is used directly.
  write16(p + 2, 0xDC00 + (cp & 0x3FF), bigEndian);
  *written = 4;
  return true;
}

} // namespace

bool UTFConverter::decode(const unsigned char* begin, const unsigned char* end,
                          int* consumed, int* codePoint) const {
  // A null or reversed range counts as empty, so the length checks below reject it.
  long avail = begin && end > begin ? static_cast<long>(end - begin) : 0;
  int cp = 0;
  bool ok = false;
  *consumed = 0;
  switch (type_) {
  case ASCII7:
    if (avail >= 1) {
      cp = begin[0];
      *consumed = 1;
      ok = true;
    }
    break;
  case UTF8:
    ok = avail >= 1 && decodeUTF8(begin, avail, consumed, &cp);
    break;
  case UTF16BE:
  case UTF16LE:
    ok = decodeUTF16(begin, avail, type_ == UTF16BE, consumed, &cp);
    break;
  case UTF32BE:
  case UTF32LE:
    if (avail >= 4) {
      const unsigned char* p = begin;
      unsigned v = type_ == UTF32BE
                       ? (unsigned(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3])
                       : (unsigned(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]);
      cp = static_cast<int>(v);
      *consumed = 4;
      ok = true;
    }
    break;
  default:
    break;
  }
  // On failure the caller's codePoint is left untouched.
  if (ok)
    *codePoint = cp;
  return ok;
}

bool UTFConverter::encode(unsigned char* begin, unsigned char* end, int* written,
                          int codePoint) const {
  long space = begin && end > begin ? static_cast<long>(end - begin) : 0;
  // A negative code point turns into a huge value, which the ASCII and UTF-8 limits refuse.
  unsigned cp = static_cast<unsigned>(codePoint);
  *written = 0;
  switch (type_) {
  case ASCII7:
    if (space < 1 || cp >= 128)
      return false;
    begin[0] = static_cast<unsigned char>(cp);
    *written = 1;
    return true;
  case UTF8:
    return encodeUTF8(begin, space, cp, written);
  case UTF16BE:
  case UTF16LE:
    return encodeUTF16(begin, space, type_ == UTF16BE, cp, written);
  case UTF32BE:
  case UTF32LE:
    if (space < 4)
      return false;
    // Byte i of the value, counted from the lowest, goes to place i or, for big-endian, 3 - i:
    // 0x1F600 becomes 00 01 F6 00.
    for (int i = 0; i < 4; ++i)
      begin[type_ == UTF32BE ? 3 - i : i] = static_cast<unsigned char>(cp >> (8 * i));
    *written = 4;
    return true;
  default:
    return false;
  }
}

} // namespace lang
