#ifndef SUPPORT_THROWN_H
#define SUPPORT_THROWN_H

#include "lang/Throwable.h"
#include "support/LogCapture.h"

#include <functional>
#include <string>

namespace support {

// The message of the exception of type E that f throws, "" when none;
// another engine exception shows as "another exception: " and its message.
// The construction log of the exceptions is kept out of the test output.
inline std::string text(const lang::Throwable& e) {
  lang::String m = e.getMessageText();
  return std::string(m.c_str(), size_t(m.length()));
}

template <class E> std::string thrown(const std::function<void()>& f) {
  LogCapture quiet;
  try {
    f();
  } catch (const E& e) {
    return text(e);
  } catch (const lang::Throwable& e) {
    return "another exception: " + text(e);
  }
  return "";
}

} // namespace support

#endif
