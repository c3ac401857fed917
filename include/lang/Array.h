#ifndef LANG_ARRAY_H
#define LANG_ARRAY_H

#include "lang/Allocate.h"
#include "lang/Growth.h"

#include <climits>
#include <cstring>
#include <type_traits>

namespace lang {

// Growable array of values. Every slot below capacity() is a constructed
// element: slots from size() up hold T(), and removing an element resets its
// slot to T() instead of destroying it. The block grows by grownArrayCapacity
// (double, at least 32 bytes' worth) and never shrinks before destruction.
// Indices are not checked: callers keep 0 <= i < size().
//
// A failed block allocation throws lang::OutOfMemoryException and leaves the
// array as it was. Growth moves the elements, so references and pointers into
// the array are invalidated by add, resize and setCapacity when they grow it;
// arguments that refer into the array itself are copied before that.
template <class T>
class Array {
public:
  Array() : data_(nullptr), size_(0), capacity_(0) {}
  // n copies of value.
  Array(int n, const T& value) : Array() { resize(n, value); }
  Array(const Array& other) : Array() { *this = other; }
  ~Array() { delete[] data_; }

  // resize to the source's size, then element-wise assignment; the capacity
  // never shrinks.
  Array& operator=(const Array& other);

  // Grows the block to hold at least n elements; nothing when it does already.
  void setCapacity(int n);
  // New slots receive fill, dropped slots are reset to T(). n < 0 counts as 0.
  void resize(int n, const T& fill = T());
  // resize for a caller that writes every slot from the old size up to n
  // before reading it (plain values only): a grown block is not filled first.
  void resizeForOverwrite(int n);
  // Appends a copy of x; x may be an element of this array.
  void add(const T& x);
  // Appends copies of the n items, which lie outside this array.
  void add(const T* items, int n);
  // Appends n elements T() (n >= 0) and answers the first, for the caller to
  // write: the slots past the end hold T() already, so none is written here.
  T* addSlots(int n);
  // Removes element i, keeping the order of the rest.
  void removeAt(int i);
  // Size 0; the capacity stays.
  void clear() { resize(0); }
  // Exchanges the contents (blocks, sizes, capacities) of the two arrays.
  void swap(Array& other) {
    T* data = data_;
    data_ = other.data_;
    other.data_ = data;
    int n = size_;
    size_ = other.size_;
    other.size_ = n;
    n = capacity_;
    capacity_ = other.capacity_;
    other.capacity_ = n;
  }
  // Index of the first element equal to x, -1 when none.
  int indexOf(const T& x) const;

  T& operator[](int i) { return data_[i]; }
  const T& operator[](int i) const { return data_[i]; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  int size() const { return size_; }
  int capacity() const { return capacity_; }

  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

private:
  T* data_;
  int size_;
  int capacity_;
};

template <class T>
Array<T>& Array<T>::operator=(const Array& other) {
  if (this == &other)
    return *this;
  resize(other.size_);
  for (int i = 0; i < size_; ++i)
    data_[i] = other.data_[i];
  return *this;
}

template <class T>
void Array<T>::setCapacity(int n) {
  if (n <= capacity_)
    return;
  int capacity = grownArrayCapacity(capacity_, n, sizeof(T));
  T* block = allocateArray<T>(capacity);
  // Copy everything before letting go of the old block, so that a failing
  // element copy loses nothing.
  try {
    for (int i = 0; i < size_; ++i)
      block[i] = data_[i];
  } catch (...) {
    delete[] block;
    throw;
  }
  delete[] data_;
  data_ = block;
  capacity_ = capacity;
}

template <class T>
void Array<T>::resize(int n, const T& fill) {
  if (n < 0)
    n = 0;
  if (n > capacity_) {
    T copy(fill); // fill may live in the block that growth frees
    setCapacity(n);
    // A new block holds default values past the old end: a plain fill equal
    // to them needs no second pass.
    if constexpr (std::is_trivially_copyable<T>::value) {
      const T initial = T();
      if (std::memcmp(&copy, &initial, sizeof(T)) == 0) {
        size_ = n;
        return;
      }
    }
    resize(n, copy);
    return;
  }
  for (int i = size_; i < n; ++i) {
    try {
      data_[i] = fill;
    } catch (...) {
      for (int j = size_; j <= i; ++j)
        data_[j] = T();
      throw;
    }
  }
  // Elements let go of what they hold; plain values past the end stay unread.
  if constexpr (!std::is_trivially_copyable<T>::value)
    for (int i = n; i < size_; ++i)
      data_[i] = T();
  size_ = n;
}

template <class T>
void Array<T>::resizeForOverwrite(int n) {
  static_assert(std::is_trivially_copyable<T>::value, "plain values only");
  if (n <= capacity_) {
    resize(n);
    return;
  }
  int capacity = grownArrayCapacity(capacity_, n, sizeof(T));
  T* block = allocateArrayForOverwrite<T>(capacity);
  if (size_ > 0)
    std::memcpy(block, data_, sizeof(T) * std::size_t(size_));
  // Slots past n hold T(), as everywhere past the size.
  for (int i = n; i < capacity; ++i)
    block[i] = T();
  delete[] data_;
  data_ = block;
  size_ = n;
  capacity_ = capacity;
}

template <class T>
void Array<T>::add(const T& x) {
  if (size_ < capacity_) {
    data_[size_] = x;
  } else {
    if (size_ == INT_MAX)
      throwOutOfMemory();
    T copy(x); // x may live in the block that growth frees
    setCapacity(size_ + 1);
    data_[size_] = copy;
  }
  ++size_;
}

template <class T>
void Array<T>::add(const T* items, int n) {
  if (n <= 0)
    return;
  if (n > INT_MAX - size_)
    throwOutOfMemory();
  if (size_ + n > capacity_)
    setCapacity(size_ + n);
  for (int i = 0; i < n; ++i)
    data_[size_ + i] = items[i];
  size_ += n;
}

template <class T>
T* Array<T>::addSlots(int n) {
  if (n > capacity_ - size_) {
    if (n > INT_MAX - size_)
      throwOutOfMemory();
    setCapacity(size_ + n);
  }
  T* slots = data_ + size_;
  size_ += n;
  return slots;
}

template <class T>
void Array<T>::removeAt(int i) {
  for (; i + 1 < size_; ++i)
    data_[i] = data_[i + 1];
  --size_;
  data_[size_] = T();
}

template <class T>
int Array<T>::indexOf(const T& x) const {
  for (int i = 0; i < size_; ++i)
    if (data_[i] == x)
      return i;
  return -1;
}

} // namespace lang

#endif
