#ifndef LANG_ALLOCATE_H
#define LANG_ALLOCATE_H

#include <new>
#include <type_traits>
#include <utility>

namespace lang {

[[noreturn]] void throwOutOfMemory(); // lang/OutOfMemoryException.h

// new T(args...); a failed allocation throws lang::OutOfMemoryException.
// Whatever T's constructor throws passes through, the memory freed.
template <class T, class... Args>
T* allocate(Args&&... args) {
  try {
    return new T(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    throwOutOfMemory();
  }
}

// new T[n], every element value-initialised (T() for classes, zero for
// scalars); a failed allocation throws lang::OutOfMemoryException.
template <class T>
T* allocateArray(int n) {
  try {
    return new T[n]();
  } catch (const std::bad_alloc&) {
    throwOutOfMemory();
  }
}

// new T[n] of plain values left unset, for a caller that writes every one
// before reading it; a failed allocation throws lang::OutOfMemoryException.
template <class T>
T* allocateArrayForOverwrite(int n) {
  static_assert(std::is_trivially_copyable<T>::value, "plain values only");
  try {
    return new T[n];
  } catch (const std::bad_alloc&) {
    throwOutOfMemory();
  }
}

} // namespace lang

#endif
