#ifndef LANG_PTR_H
#define LANG_PTR_H

namespace lang {

// Intrusive smart pointer over a lang::Object: holding counts up, letting go
// counts down and deletes the pointee at 0.
template <class T>
class Ptr {
public:
  Ptr() : object_(nullptr) {}
  Ptr(T* object) : object_(object) {
    if (object_)
      object_->addReference();
  }
  Ptr(const Ptr& other) : Ptr(other.object_) {}
  template <class U>
  Ptr(const Ptr<U>& other) : Ptr(other.get()) {}
  ~Ptr() {
    if (object_)
      object_->release();
  }

  // The new pointee is counted before the old one is released, so assigning
  // a pointer to its own object never deletes it.
  Ptr& operator=(T* object) {
    if (object)
      object->addReference();
    T* old = object_;
    object_ = object;
    if (old)
      old->release();
    return *this;
  }
  Ptr& operator=(const Ptr& other) { return *this = other.object_; }
  template <class U>
  Ptr& operator=(const Ptr<U>& other) { return *this = other.get(); }

  void reset() { *this = static_cast<T*>(nullptr); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  operator T*() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

private:
  T* object_;
};

} // namespace lang

#endif
