/*
 * Takes the place of the platform's message box handler, so a request is noted under a mutex and
 * gets the preset answer at once.
 */
#include "support/MessageBoxStub.h"

namespace support {

// The answer is set before the hook is installed, since a box may be asked for from then on.
MessageBoxStub::MessageBoxStub(platform::MessageBoxResult answer) : answer_(answer) {
  platform::MessageBoxHook hook = {&MessageBoxStub::answer, this};
  previous_ = platform::setMessageBoxHook(hook);
}

MessageBoxStub::~MessageBoxStub() { platform::setMessageBoxHook(previous_); }

platform::MessageBoxResult MessageBoxStub::answer(void* context, const char* title,
                                                  const char* text,
                                                  platform::MessageBoxButtons buttons) {
  MessageBoxStub* self = static_cast<MessageBoxStub*>(context);
  std::lock_guard<std::mutex> lock(self->mutex_);
  // Box keeps copies of both strings, so the record doesn't depend on the caller's buffers.
  self->boxes_.push_back(Box{title, text, buttons});
  return self->answer_;
}

std::vector<MessageBoxStub::Box> MessageBoxStub::boxes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return boxes_;
}

} // namespace support
