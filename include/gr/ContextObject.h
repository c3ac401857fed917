#ifndef GR_CONTEXTOBJECT_H
#define GR_CONTEXTOBJECT_H

#include "lang/Object.h"

#include <atomic>

namespace gr {

// Base of every resource that a rendering context creates.
class ContextObject : public lang::Object {
public:
  // The resource kinds.
  enum ObjectType {
    OBJECT_PRIMITIVE = 0,
    OBJECT_SHADER = 1,
    OBJECT_TEXTURE = 2,
    OBJECT_PALETTE = 4,
    OBJECT_IMAGE = 5,
  };

  explicit ContextObject(int objectType);
  ContextObject(const ContextObject& other);
  ~ContextObject() override;

  // No effect, except in primitives.
  virtual void lock(int flags);
  virtual void unlock();
  // Reserved: answers 3.
  virtual int reserved();

  int objectType() const { return objectType_; }

  // Objects of that kind alive now, of every context.
  static int liveCount(int objectType);

private:
  static constexpr int KINDS = OBJECT_IMAGE + 1;
  static std::atomic<int> s_live[KINDS];

  int objectType_;
};

} // namespace gr

#endif
