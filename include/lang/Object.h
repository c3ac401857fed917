#ifndef LANG_OBJECT_H
#define LANG_OBJECT_H

namespace lang {

// Base of reference-counted engine classes. A new object has count 0; the
// last lang::Ptr that lets go deletes it through the virtual destructor.
// The count is a plain integer: not for concurrent use.
class Object {
public:
  Object() : refcount_(0) {}
  Object(const Object&) : refcount_(0) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() {}

  void addReference() { ++refcount_; }
  // Drops one reference; deletes the object when that was the last one.
  // GCC 12 reports a use after free here when a release that deletes and
  // one that does not are inlined into one function; no path reads a deleted object.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
  void release() {
    if (--refcount_ == 0)
      delete this;
  }
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
  int referenceCount() const { return refcount_; }

private:
  int refcount_;
};

} // namespace lang

#endif
