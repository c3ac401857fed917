#ifndef LANG_STRING_H
#define LANG_STRING_H

#include <cstddef>
#include <cstring>

namespace lang {

class Converter;

// Byte string, UTF-8 by convention, always 0-terminated at length(). Up to 15
// bytes live in an inline buffer; longer contents move to a heap block that is
// kept (capacity never shrinks) until the string is destroyed.
class String {
public:
  String();
  String(const char* text);
  String(const String& other);
  // count bytes of other from begin; -1 (or past the end) means to the end.
  String(const String& other, int begin, int count);
  // count bytes decoded by decoder, held as UTF-8; undecodable bytes are skipped.
  String(const void* bytes, int count, const Converter& decoder);
  // 0-terminated 16-bit text (UTF-16 code units).
  explicit String(const char16_t* text);
  ~String();

  String& operator=(const String& other) { return assign(other, 0, -1); }
  String& operator=(const char* text);

  String substring(int begin) const;
  String substring(int begin, int end) const;

  String& assign(const String& other, int begin, int count);
  String& assign(const char* bytes, int length);
  String& append(const String& other);
  String& append(const char* text);
  String& append(char c) {
    if (length_ >= capacity_)
      return appendBytes(&c, 1);
    char* p = bytes();
    p[length_++] = c;
    p[length_] = 0;
    return *this;
  }

  // <0, 0 or >0: bytes compared unsigned, then the shorter first.
  int compareTo(const char* bytes, int length) const;
  int compareTo(const String& other) const { return compareTo(other.data(), other.length()); }

  void setLength(int n);
  void reserve(int n);
  int lastIndexOf(const String& s, int from) const;
  String toUpperCase() const;

  // Writes the text re-encoded by encoder into buffer (no terminator, at most
  // size bytes); returns the byte count of the whole text.
  int getBytes(void* buffer, int size, const Converter& encoder) const;

  const char* c_str() const { return data(); }
  const char* data() const { return capacity_ < 16 ? storage_.inline_ : storage_.heap; }
  int length() const { return length_; }
  int capacity() const { return capacity_; }
  bool empty() const { return length_ == 0; }
  char operator[](int i) const { return data()[i]; }

  bool operator==(const String& o) const {
    return length_ == o.length_ && std::memcmp(data(), o.data(), std::size_t(length_)) == 0;
  }
  bool operator!=(const String& o) const { return !(*this == o); }
  bool operator<(const String& o) const { return compareTo(o) < 0; }
  bool operator==(const char* o) const;
  bool operator!=(const char* o) const { return !(*this == o); }

private:
  char* bytes() { return capacity_ < 16 ? storage_.inline_ : storage_.heap; }
  // Appends n bytes from p, which may point into this string's own bytes.
  String& appendBytes(const char* p, int n);

  union Storage {
    char inline_[16];
    char* heap;
  } storage_;
  int length_;
  int capacity_;
};

String operator+(const String& a, const String& b);
String operator+(const String& a, const char* b);

// The engine's decimal parser. end (may be null) receives the scan position,
// error (may be null) 0 on success or one of 615, 623, 636, 648, 649.
double stringToDouble(const char* text, const char** end, int* error);

// Copies the next white-space-delimited word of src (cut to 255 bytes) into dst,
// which holds 256 bytes; end (may be null) receives the position after the word.
int nextToken(const char* src, char* dst, const char** end);

} // namespace lang

#endif
