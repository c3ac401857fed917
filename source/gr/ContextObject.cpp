/*
 * Counts live objects per type in atomic counters, raised by the constructors and lowered by the
 * destructor. Types outside 0 to KINDS - 1 are not counted and report 0.
 */
#include "gr/ContextObject.h"

namespace gr {

std::atomic<int> ContextObject::s_live[KINDS];

ContextObject::ContextObject(int objectType) : objectType_(objectType) {
  if (objectType_ >= 0 && objectType_ < KINDS)
    ++s_live[objectType_];
}

// A copy must count itself, since its destructor lowers the counter too.
ContextObject::ContextObject(const ContextObject& other)
    : lang::Object(other), objectType_(other.objectType_) {
  if (objectType_ >= 0 && objectType_ < KINDS)
    ++s_live[objectType_];
}

ContextObject::~ContextObject() {
  if (objectType_ >= 0 && objectType_ < KINDS)
    --s_live[objectType_];
}

int ContextObject::liveCount(int objectType) {
  return objectType >= 0 && objectType < KINDS ? s_live[objectType].load() : 0;
}

void ContextObject::lock(int) {}

void ContextObject::unlock() {}

int ContextObject::reserved() { return 3; }

} // namespace gr
