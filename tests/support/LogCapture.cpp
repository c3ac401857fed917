/*
 * Hooks into the platform's debug output and stores its messages in a vector, which the queries
 * read under the mutex that the receiver takes.
 */
#include "support/LogCapture.h"

namespace support {

LogCapture::LogCapture() {
  // The hook holds this object's address as its context, so receive, a static function, can find
  // the instance.
  platform::DebugOutputHook hook = {&LogCapture::receive, this};
  previous_ = platform::setDebugOutputHook(hook);
}

// Puts back the hook found at the start, so nested captures must end in reverse order.
LogCapture::~LogCapture() { platform::setDebugOutputHook(previous_); }

void LogCapture::receive(void* context, const char* text) {
  LogCapture* self = static_cast<LogCapture*>(context);
  std::lock_guard<std::mutex> lock(self->mutex_);
  self->lines_.push_back(text);
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::string LogCapture::text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string all;
  for (const std::string& line : lines_)
    all += line;
  return all;
}

int LogCapture::count(const std::string& line) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const std::string& l : lines_)
    n += l == line;
  return n;
}

int LogCapture::countContaining(const std::string& part) const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  // Adds 0 or 1: a message holding part twice counts once.
  for (const std::string& l : lines_)
    n += l.find(part) != std::string::npos;
  return n;
}

void LogCapture::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

} // namespace support
