#ifndef LANG_SYSTEM_H
#define LANG_SYSTEM_H

#include <cstdint>

namespace lang {

// Microseconds from an arbitrary origin: the performance counter when it can
// be read, otherwise the multimedia timer's milliseconds * 1000. Only
// differences are meaningful.
int64_t currentTimeMicros();

} // namespace lang

#endif
