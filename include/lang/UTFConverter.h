#ifndef LANG_UTFCONVERTER_H
#define LANG_UTFCONVERTER_H

#include "lang/Converter.h"

namespace lang {

// Converter for one of the fixed encodings below; a small stateless value.
class UTFConverter : public Converter {
public:
  enum Type {
    ASCII7 = 1,   // decode: any byte is its code point; encode: below 128 only
    UTF8 = 2,
    UTF16BE = 4,
    UTF16LE = 5,
    UTF32BE = 7,
    UTF32LE = 8,
  };  // 3, 6 and every other number fail every conversion

  explicit UTFConverter(int type) : type_(type) {}

  bool decode(const unsigned char* begin, const unsigned char* end, int* consumed,
              int* codePoint) const override;
  bool encode(unsigned char* begin, unsigned char* end, int* written,
              int codePoint) const override;

  int type() const { return type_; }

private:
  int type_;
};

} // namespace lang

#endif
