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
    unsigned h = 0;
    const char* p = s.data();
    for (int i = 0, n = s.length(); i < n; ++i)
      h = h * 31u + static_cast<unsigned>(static_cast<signed char>(p[i]));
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
