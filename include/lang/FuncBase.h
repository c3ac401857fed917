#ifndef LANG_FUNCBASE_H
#define LANG_FUNCBASE_H

namespace lang {

// A callback object, copied onto the heap by whoever keeps it (lang::Thread).
class FuncBase {
public:
  virtual void call() = 0;
  // A new heap copy, owned by the caller.
  virtual FuncBase* clone() const = 0;
  virtual ~FuncBase() {}

protected:
  FuncBase() {}
  FuncBase(const FuncBase&) {}
  FuncBase& operator=(const FuncBase&) { return *this; }
};

} // namespace lang

#endif
