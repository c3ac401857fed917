#include "lang/Debug.h"
#include "support/LogCapture.h"
#include "support/OutputCapture.h"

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
  debugPrint("%s|%s\n", text.c_str(), text.c_str());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], text.substr(0, 2003));
}

TEST(DebugTest, WithoutCaptureGoesToStandardError) {
  support::OutputCapture err(STDERR_FILENO);
  debugPrint("Releasing spritesheet %s\n", "menu");
  EXPECT_EQ(err.finish(), "Releasing spritesheet menu\n");
}

TEST(DebugTest, CaptureEndsAndRestoresTheOuterOne) {
  support::LogCapture outer;
  {
    support::LogCapture inner;
    debugPrint("inner\n");
    EXPECT_EQ(inner.count("inner\n"), 1);
  }
  debugPrint("outer\n");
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
  std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(threads * perThread));
  std::vector<int> next(threads, 0);
  for (const std::string& line : lines) {
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d\n", &t, &i), 2) << line;
    ASSERT_TRUE(t >= 0 && t < threads);
    EXPECT_EQ(i, next[t]++) << "lines of one thread out of order";
  }
}

} // namespace
