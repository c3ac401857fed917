#include "gr/ContextObject.h"

namespace gr {

ContextObject::~ContextObject() {}

void ContextObject::lock(int) {}

void ContextObject::unlock() {}

int ContextObject::reserved() { return 3; }

} // namespace gr
