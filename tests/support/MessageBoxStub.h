#ifndef SUPPORT_MESSAGEBOXSTUB_H
#define SUPPORT_MESSAGEBOXSTUB_H

#include "platform/MessageBox.h"

#include <mutex>
#include <string>
#include <vector>

namespace support {

// Answers every message box with one result while in scope and records the
// boxes asked for; the handler installed before it is back when it ends.
class MessageBoxStub {
public:
  struct Box {
    std::string title;
    std::string text;
    platform::MessageBoxButtons buttons;
  };

  explicit MessageBoxStub(platform::MessageBoxResult answer);
  ~MessageBoxStub();
  MessageBoxStub(const MessageBoxStub&) = delete;
  MessageBoxStub& operator=(const MessageBoxStub&) = delete;

  std::vector<Box> boxes() const;

private:
  static platform::MessageBoxResult answer(void* context, const char* title, const char* text,
                                           platform::MessageBoxButtons buttons);

  platform::MessageBoxResult answer_;
  mutable std::mutex mutex_;
  std::vector<Box> boxes_;
  platform::MessageBoxHook previous_;
};

} // namespace support

#endif
