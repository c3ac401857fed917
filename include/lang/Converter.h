#ifndef LANG_CONVERTER_H
#define LANG_CONVERTER_H

#include "lang/Object.h"

namespace lang {

// Converts one code point at a time between Unicode and some byte encoding.
// Neither operation throws; both report failure by returning false.
class Converter : public Object {
public:
  // Decodes one code point from [begin, end). consumed is always written
  // (the bytes to step over); codePoint only on success.
  virtual bool decode(const unsigned char* begin, const unsigned char* end,
                      int* consumed, int* codePoint) const = 0;
  // Encodes codePoint into [begin, end). written is the byte count, 0 on failure.
  virtual bool encode(unsigned char* begin, unsigned char* end, int* written,
                      int codePoint) const = 0;
};

} // namespace lang

#endif
