#ifndef LANG_OBJECT_H
#define LANG_OBJECT_H

#include <atomic>

namespace lang {

// Base of reference-counted engine classes. A new object has count 0; the
// last lang::Ptr that lets go deletes it through the virtual destructor.
// The count is atomic, so threads may hold and let go of one object at once
// (audio clips are released by the mixing thread); the object itself is not
// made safe by it.
class Object {
public:
  Object() : refcount_(0) {}
  Object(const Object&) : refcount_(0) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() {}

  void addReference() { refcount_.fetch_add(1, std::memory_order_relaxed); }
  // Drops one reference; deletes the object when that was the last one.
  // GCC 12 reports a use after free here when a release that deletes and
  // one that does not are inlined into one function; no path reads a deleted object.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
  void release() {
    if (refcount_.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete this;
  }
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
  int referenceCount() const { return refcount_.load(std::memory_order_relaxed); }

private:
  std::atomic<int> refcount_;
};

} // namespace lang

#endif
