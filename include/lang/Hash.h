#ifndef LANG_HASH_H
#define LANG_HASH_H

#include "lang/String.h"

namespace lang {

template <class K>
struct Hash;

// h = h * 31 + b over the bytes, each taken as a signed 8-bit value, wrapping at 32 bits.
template <>
struct Hash<String> {
  int operator()(const String& s) const {
    const signed char* p = reinterpret_cast<const signed char*>(s.data());
    const signed char* end = p + s.length();
    unsigned h = 0;
    // Four steps at once: h*31^4 + b0*31^3 + b1*31^2 + b2*31 + b3 (shorter chain).
    for (; end - p >= 4; p += 4)
      h = h * 923521u + unsigned(p[0]) * 29791u + unsigned(p[1]) * 961u + unsigned(p[2]) * 31u +
          unsigned(p[3]);
    for (; p < end; ++p)
      h = h * 31u + unsigned(*p);
    return static_cast<int>(h);
  }
};

template <>
struct Hash<unsigned> {
  int operator()(unsigned k) const { return static_cast<int>(k); }
};

template <>
struct Hash<unsigned short> {
  int operator()(unsigned short k) const { return k; }
};

} // namespace lang

#endif
