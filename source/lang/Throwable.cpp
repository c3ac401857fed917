#include "lang/Throwable.h"

#include "lang/Debug.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <cstdlib>

namespace lang {

Throwable::Throwable() : Throwable(Format()) {}

Throwable::Throwable(const Format& message) : message_(message) {
  char text[256];
  message_.format(text, sizeof text);
  debugPrint("Created Throwable( \"%s\" )\n", text);
}

Throwable::Throwable(const Format& message, Silent) : message_(message) {}

Throwable::Throwable(const Throwable& other) : message_(other.message_), where_(other.where_) {}

Throwable& Throwable::operator=(const Throwable& other) {
  message_ = other.message_;
  where_ = other.where_;
  return *this;
}

String Throwable::getMessageText() const { return where_ + message_.format(); }

void Throwable::report() const {
  String text = getMessageText();
  // The box is the report a person sees (its text goes to standard error
  // when no box can be shown); the line is for the diagnostic stream.
  debugPrint("EXCEPTION: %s\n", text.c_str());
  platform::MessageBoxResult answer =
      platform::showMessageBox("C++ Exception Generated!", text.c_str(),
                               platform::MessageBoxButtons::AbortRetryIgnore);
  if (answer == platform::MessageBoxResult::Abort) {
    std::fflush(nullptr);
    std::_Exit(-1);
  }
}

} // namespace lang
