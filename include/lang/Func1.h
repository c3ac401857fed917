#ifndef LANG_FUNC1_H
#define LANG_FUNC1_H

#include "lang/FuncBase.h"

namespace lang {

template <class R, class M, class P>
class Func1;

// Calls a member function without arguments on an object: R is its result
// (dropped), M the member-function pointer type, T the object's class.
//   lang::Func1 body(&AudioOutputImpl::run, this);
template <class R, class M, class T>
class Func1<R, M, T*> : public FuncBase {
public:
  Func1(M method, T* object) : method_(method), object_(object) {}

  void call() override { (object_->*method_)(); }
  FuncBase* clone() const override { return new Func1(*this); }

  M method() const { return method_; }
  T* object() const { return object_; }

private:
  M method_;
  T* object_;
};

template <class R, class T>
Func1(R (T::*)(), T*) -> Func1<R, R (T::*)(), T*>;
template <class R, class T>
Func1(R (T::*)() const, T*) -> Func1<R, R (T::*)() const, T*>;
template <class R, class T>
Func1(R (T::*)() const, const T*) -> Func1<R, R (T::*)() const, const T*>;

} // namespace lang

#endif
