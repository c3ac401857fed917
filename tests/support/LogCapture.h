#ifndef SUPPORT_LOGCAPTURE_H
#define SUPPORT_LOGCAPTURE_H

#include "platform/DebugOutput.h"

#include <mutex>
#include <string>
#include <vector>

namespace support {

// Collects every debugger-output message (debugPrint) from any thread while it
// is in scope, one entry per message as written, newline included. The output
// installed before it (standard error, or an outer capture) is back when it ends.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  // All messages joined.
  std::string text() const;
  // Messages equal to line.
  int count(const std::string& line) const;
  // Messages that contain part.
  int countContaining(const std::string& part) const;
  void clear();

private:
  static void receive(void* context, const char* text);

  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  platform::DebugOutputHook previous_;
};

} // namespace support

#endif
