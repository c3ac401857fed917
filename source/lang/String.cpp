/*
 * Holds byte strings with an int length, in an inline buffer for up to 15 bytes and in a heap
 * block beyond that. The constructors start from a valid empty string and then fill it; changes
 * that need more room go through reserve, and each one leaves a zero behind the last byte. Text in
 * other encodings is converted to UTF-8 on the way in and back on the way out. Lengths that do not
 * fit an int throw std::bad_alloc.
 */
#include "lang/String.h"

#include "lang/UTFConverter.h"

#include <cctype>
#include <cstddef>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>

namespace lang {

namespace {

const int kInline = 15;  // capacity of the inline buffer

int lengthOf(const char* text) {
  if (!text)
    return 0;
  size_t n = std::strlen(text);
  if (n > static_cast<size_t>(INT_MAX))
    throw std::bad_alloc();
  return static_cast<int>(n);
}

// a + b as a string length; a length past INT_MAX cannot be held.
int addLengths(int a, int b) {
  long long n = static_cast<long long>(a) + b;
  if (n > INT_MAX)
    throw std::bad_alloc();
  return static_cast<int>(n);
}

// Bytes of 0-terminated 16-bit text; the units are little-endian in memory on
// the machines we build for.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "char16_t text is read as UTF-16LE");
int byteCountOf(const char16_t* text) {
  if (!text)
    return 0;
  size_t units = std::char_traits<char16_t>::length(text);
  // Each unit takes two bytes, so half of INT_MAX is the most that can be doubled.
  if (units > static_cast<size_t>(INT_MAX / 2))
    throw std::bad_alloc();
  return static_cast<int>(units * 2);
}

// The range is half-open. std::less orders pointers into unrelated blocks too, where the plain
// operator gives no dependable result.
bool isInside(const char* p, const char* begin, const char* end) {
  std::less<const char*> before;
  return !before(p, begin) && before(p, end);
}

} // namespace

// The terminator must be there from the start: reserve copies length_ + 1 bytes even from an empty
// string.
String::String() : length_(0), capacity_(kInline) { storage_.inline_[0] = 0; }

// Delegating to String() gives assign a valid object, and the destructor then runs if assign
// throws.
String::String(const char* text) : String() { assign(text, lengthOf(text)); }

String::String(const String& other) : String() { assign(other.data(), other.length_); }

String::String(const String& other, int begin, int count) : String() {
  assign(other, begin, count);
}

// Decodes the input twice, first to measure and then to write, so the block is allocated once at
// its exact size.
String::String(const void* bytes, int count, const Converter& decoder) : String() {
  if (!bytes || count <= 0)
    return;
  const unsigned char* in = static_cast<const unsigned char*>(bytes);
  const unsigned char* inEnd = in + count;
  UTFConverter utf8(UTFConverter::UTF8);

  // First pass: the UTF-8 size of everything that decodes.
  long long total = 0;
  for (const unsigned char* p = in; p < inEnd;) {
    int consumed = 1, cp = 0, written = 0;
    unsigned char scratch[8];
    if (decoder.decode(p, inEnd, &consumed, &cp)) {
      utf8.encode(scratch, scratch + sizeof scratch, &written, cp);
      total += written;
      // Stepping at least one byte keeps the loop from standing still.
      p += consumed > 0 ? consumed : 1;
    } else {
      // A byte that does not decode is dropped, and decoding resumes at the one after it.
      ++p;
    }
  }
  if (total == 0)
    return;
  if (total > INT_MAX)
    throw std::bad_alloc();
  setLength(static_cast<int>(total));

  // Second pass: encode straight into the bytes.
  unsigned char* out = reinterpret_cast<unsigned char*>(this->bytes());
  unsigned char* outEnd = out + length_;
  // This loop must step and skip just as the first one did, or the output would not match the
  // measured length.
  for (const unsigned char* p = in; p < inEnd;) {
    int consumed = 1, cp = 0, written = 0;
    if (decoder.decode(p, inEnd, &consumed, &cp)) {
      utf8.encode(out, outEnd, &written, cp);
      out += written;
      p += consumed > 0 ? consumed : 1;
    } else {
      ++p;
    }
  }
}

String::String(const char16_t* text)
    : String(text, byteCountOf(text), UTFConverter(UTFConverter::UTF16LE)) {}

String::~String() {
  // A capacity above kInline is the mark of a heap block; the inline buffer must not be deleted.
  if (capacity_ > kInline)
    delete[] storage_.heap;
}

String& String::operator=(const char* text) { return assign(text, lengthOf(text)); }

// The count of -1 means up to the end; see assign.
String String::substring(int begin) const { return String(*this, begin, -1); }

String String::substring(int begin, int end) const {
  return String(*this, begin, end < begin ? 0 : end - begin);
}

String& String::assign(const String& other, int begin, int count) {
  if (begin < 0)
    begin = 0;
  if (begin > other.length_)
    begin = other.length_;
  unsigned left = static_cast<unsigned>(other.length_ - begin);
  // As unsigned, a negative count is larger than any remainder. With 10 bytes and begin 4, a count
  // of 3 gives 3 and a count of -1 gives 6.
  int n = static_cast<int>(static_cast<unsigned>(count) < left ? static_cast<unsigned>(count) : left);
  // Taking a part of itself cannot grow the string, so it shifts the bytes in place; the ranges
  // may overlap, hence memmove.
  if (&other == this) {
    char* p = bytes();
    if (begin > 0)
      std::memmove(p, p + begin, n);
    length_ = n;
    p[n] = 0;
    return *this;
  }
  reserve(n);
  char* p = bytes();
  std::memcpy(p, other.data() + begin, n);
  length_ = n;
  p[n] = 0;
  return *this;
}

String& String::assign(const char* bytes, int length) {
  if (length < 0 || !bytes)
    length = 0;
  const char* own = data();
  // Source bytes within this string could be freed by reserve or overlap the target, so the
  // in-place version handles them.
  if (length > 0 && isInside(bytes, own, own + length_))
    return assign(*this, static_cast<int>(bytes - own), length);
  reserve(length);
  char* p = this->bytes();
  if (length > 0)
    std::memcpy(p, bytes, length);
  length_ = length;
  p[length] = 0;
  return *this;
}

String& String::appendBytes(const char* src, int n) {
  if (n <= 0)
    return *this;
  int need = addLengths(length_, n);
  const char* own = data();
  if (isInside(src, own, own + length_ + 1)) {
    // The source moves with the block when reserve grows it.
    std::ptrdiff_t at = src - own;
    reserve(need);
    src = data() + at;
  } else {
    reserve(need);
  }
  char* p = bytes();
  // Source bytes from this string end at or before its old end, where the target begins, so memcpy
  // sees no overlap.
  std::memcpy(p + length_, src, n);
  length_ = need;
  p[need] = 0;
  return *this;
}

String& String::append(const String& other) { return appendBytes(other.data(), other.length_); }

String& String::append(const char* text) { return appendBytes(text, lengthOf(text)); }

String operator+(const String& a, const String& b) {
  String s;
  // Reserving the sum up front means neither append has to allocate again.
  s.reserve(addLengths(a.length(), b.length()));
  s.append(a).append(b);
  return s;
}

String operator+(const String& a, const char* b) {
  String s(a);
  s.append(b);
  return s;
}

// Orders by unsigned byte values; when one text is the start of the other, the shorter comes
// first. A null other counts as empty.
int String::compareTo(const char* other, int len) const {
  if (len < 0 || !other)
    len = 0;
  const unsigned char* a = reinterpret_cast<const unsigned char*>(data());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(other);
  int n = length_ < len ? length_ : len;
  int i = 0;
  // Four bytes are compared at once, loaded by memcpy because the addresses may be unaligned.
  // "abzz" and "acaa" load as 0x7A7A6261 and 0x61616361, in the wrong order; swapped they are
  // 0x61627A7A and 0x61636161, so the result is -1.
  for (; i + 4 <= n; i += 4) {
    uint32_t x, y;
    std::memcpy(&x, a + i, 4);
    std::memcpy(&y, b + i, 4);
    if (x != y) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      // Byte-swapped, the first differing byte is the most significant one.
      return __builtin_bswap32(x) < __builtin_bswap32(y) ? -1 : 1;
#else
      return x < y ? -1 : 1;
#endif
    }
  }
  for (; i < n; ++i) {
    if (a[i] != b[i])
      return a[i] < b[i] ? -1 : 1;
  }
  return length_ < len ? -1 : length_ > len ? 1 : 0;
}

bool String::operator==(const char* o) const { return compareTo(o, lengthOf(o)) == 0; }

// Shrinking keeps the capacity; growing fills the new bytes with zeros.
void String::setLength(int n) {
  if (n < 0)
    n = 0;
  if (n < length_) {
    length_ = n;
    bytes()[n] = 0;
  } else if (n > length_) {
    reserve(n);
    char* p = bytes();
    // The extra byte is the new terminator.
    std::memset(p + length_, 0, n - length_ + 1);
    length_ = n;
  }
}

// Grows by half, or straight to n if that is more: from 15, a request for 16 gives 22 and one for
// 40 gives 40. Repeated appends thus reallocate rarely.
void String::reserve(int n) {
  if (n <= capacity_)
    return;
  long long grown = static_cast<long long>(capacity_) + capacity_ / 2;
  if (grown > INT_MAX)
    grown = INT_MAX;
  int capacity = n > grown ? n : static_cast<int>(grown);
  char* block = new char[static_cast<size_t>(capacity) + 1];
  // The copy must come before the delete, and the delete before storage_.heap is replaced, since
  // both need the old block.
  std::memcpy(block, data(), static_cast<size_t>(length_) + 1);
  if (capacity_ > kInline)
    delete[] storage_.heap;
  storage_.heap = block;
  capacity_ = capacity;
}

int String::lastIndexOf(const String& s, int from) const {
  int sn = s.length_;
  if (sn > length_)
    return -1;
  // The search starts no later than the last place where s fits: with 10 bytes, 3 in s and from 9,
  // it starts at 7. The sum is 64-bit because from may be near INT_MAX. A negative from skips the
  // loop and gives -1.
  long long start = length_ < static_cast<long long>(from) + sn ? length_ - sn : from;
  const char* p = data();
  const char* q = s.data();
  for (long long i = start; i >= 0; --i) {
    if (std::memcmp(p + i, q, sn) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

String String::toUpperCase() const {
  String s(*this);
  char* p = s.bytes();
  for (int i = 0; i < s.length_; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters and must stay unchanged.
    if (c < 0x80)
      p[i] = static_cast<char>(std::toupper(c));
  }
  return s;
}

// Returns the full encoded size even if the buffer is smaller, so a call with a null buffer
// measures. No terminator is added, and characters the encoder refuses are left out.
int String::getBytes(void* buffer, int size, const Converter& encoder) const {
  UTFConverter utf8(UTFConverter::UTF8);
  unsigned char* out = static_cast<unsigned char*>(buffer);
  if (!out || size < 0)
    size = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data());
  const unsigned char* end = p + length_;
  long long total = 0;
  while (p < end) {
    int consumed = 1, cp = 0, written = 0;
    if (!utf8.decode(p, end, &consumed, &cp)) {
      ++p;
      continue;
    }
    p += consumed;
    unsigned char scratch[16];
    if (!encoder.encode(scratch, scratch + sizeof scratch, &written, cp) || written <= 0)
      continue;
    if (written > static_cast<int>(sizeof scratch))
      written = sizeof scratch;
    // Bytes go out while the running total is below size.
    for (int i = 0; i < written; ++i, ++total) {
      // The count goes on past the end of the buffer: 5 encoded bytes with size 3 write 3 and
      // return 5.
      if (total < size)
        out[total] = scratch[i];
    }
  }
  return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

} // namespace lang
