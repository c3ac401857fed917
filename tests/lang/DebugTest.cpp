/*
 * The tests send messages through debugPrint and debugNotice and compare what arrives with the
 * exact expected text. While a LogCapture is alive it receives the messages itself. Without one,
 * TREBUCHET_LOG decides the destination, so those tests set the variable through ScopedEnv first,
 * then capture standard error, print, and read the result with finish().
 */
#include "lang/Debug.h"
#include "support/LogCapture.h"
#include "support/OutputCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(DebugTest, PrintfFormattingWithoutAddedNewline) {
  support::LogCapture log;
  debugPrint("Loading texture %s: %dx%d %s (as %s) mips: %d\n", "a.png", 64, 32, "RGBA8", "RGBA8", 7);
  debugPrint("no newline");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "Loading texture a.png: 64x32 RGBA8 (as RGBA8) mips: 7\n", "no newline"}));
}

TEST(DebugTest, LongOutputIsCutTo2003Bytes) {
  std::string text(5000, 'x');
  support::LogCapture log;
  // The full text would be 5000 + 1 + 5000 + 1 = 10002 bytes, so the cut falls inside the first
  // argument. The separator and the final newline are both lost, and no newline is put back after
  // the cut.
  debugPrint("%s|%s\n", text.c_str(), text.c_str());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], text.substr(0, 2003));
}

// Without a capture, TREBUCHET_LOG chooses where the stream goes: notices
// always reach standard error, the rest only when asked for.
TEST(DebugTest, LogSwitchChoosesWhatReachesStandardError) {
  struct Case {
    const char* value;
    std::string shown;
  } cases[] = {
      {nullptr, "notice\n"},
      {"", "notice\n"},
      {"0", "notice\n"},
      {"1", "detail\nnotice\n"},
  };
  // The value changes between cases within one process, so the table passes only if the switch is
  // looked at again after each change instead of once at first use.
  for (const Case& c : cases) {
    support::ScopedEnv env("TREBUCHET_LOG", c.value);
    support::OutputCapture err(STDERR_FILENO);
    debugPrint("detail\n");
    debugNotice("notice\n");
    EXPECT_EQ(err.finish(), c.shown) << (c.value ? c.value : "unset");
  }
}

TEST(DebugTest, LogSwitchNamingAFileAppendsTheWholeStreamToIt) {
  support::TempFolder folder;
  std::string path = folder / "debug.log";
  // The existing line shows that the log is appended to: opening the file with truncation would
  // lose "earlier".
  folder.write("debug.log", "earlier\n");
  std::string shown;
  {
    support::ScopedEnv env("TREBUCHET_LOG", path.c_str());
    support::OutputCapture err(STDERR_FILENO);
    debugPrint("Releasing spritesheet %s\n", "menu");
    debugNotice("Sprite not found: %s\n", "x");
    shown = err.finish();
  }
  EXPECT_EQ(shown, "Sprite not found: x\n");
  EXPECT_EQ(folder.read("debug.log"), "earlier\nReleasing spritesheet menu\nSprite not found: x\n");
}

// What reaches a terminal or a log file is UTF-8: other bytes come out as
// \xNN, well-formed sequences as they are. A capture gets the bytes unchanged.
TEST(DebugTest, BytesThatAreNotUtf8AreEscapedOnTheTerminal) {
  struct Case {
    std::string bytes, shown;
  } cases[] = {
      {"char: 0xe9 (\xe9)", "char: 0xe9 (\\xe9)"},      // Latin-1
      {"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82"},
      {"\xc0\xaf", "\\xc0\\xaf"},                        // overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},              // surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},    // above U+10FFFF
      {"cut \xe2\x82", "cut \\xe2\\x82"},                  // sequence cut short
      {"\x80\xbf", "\\x80\\xbf"},                        // lone continuation bytes
  };
  support::ScopedEnv env("TREBUCHET_LOG", "1");
  for (const Case& c : cases) {
    support::OutputCapture err(STDERR_FILENO);
    debugPrint("%s\n", c.bytes.c_str());
    EXPECT_EQ(err.finish(), c.shown + "\n");
  }
  // The switch is still "1" here, yet the capture takes the message, and takes it before any
  // escaping.
  support::LogCapture log;
  debugPrint("\xe9\n");
  EXPECT_EQ(log.text(), "\xe9\n");
}

TEST(DebugTest, CaptureEndsAndRestoresTheOuterOne) {
  support::LogCapture outer;
  {
    support::LogCapture inner;
    debugPrint("inner\n");
    EXPECT_EQ(inner.count("inner\n"), 1);
  }
  debugPrint("outer\n");
  // Exact equality also proves that the inner message was not passed on to the outer capture.
  EXPECT_EQ(outer.lines(), std::vector<std::string>{"outer\n"});
}

TEST(DebugTest, ManyThreadsLogWholeLines) {
  support::LogCapture log;
  const int threads = 8, perThread = 200;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([t] {
      for (int i = 0; i < perThread; ++i)
        debugPrint("thread %d line %d\n", t, i);
    });
  for (std::thread& th : pool)
    th.join();
  // Read only after every thread is joined, so all 8 * 200 = 1600 messages have been logged.
  std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(threads * perThread));
  std::vector<int> next(threads, 0);
  for (const std::string& line : lines) {
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d\n", &t, &i), 2) << line;
    ASSERT_TRUE(t >= 0 && t < threads);
    // next[t] is the line number expected next from thread t. Threads may interleave freely, but
    // each one's own lines must arrive as 0, 1, 2 and so on.
    EXPECT_EQ(i, next[t]++) << "lines of one thread out of order";
  }
}

} // namespace
