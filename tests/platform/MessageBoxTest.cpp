/*
 * Checks what a message box does when nobody can click it. The fixture makes the process headless,
 * so showMessageBox writes title and text to standard error and returns an answer at once: the one
 * set in the environment if the box has such a button, otherwise the box's default. A
 * MessageBoxStub takes precedence over all that, giving its own answer and recording the box.
 * Environment changes, output captures and stubs are scoped objects, so their nesting decides
 * which is in force.
 */
#include "platform/MessageBox.h"
#include "support/MessageBoxStub.h"
#include "support/OutputCapture.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

using platform::MessageBoxButtons;
using platform::MessageBoxResult;

namespace {

using support::ScopedEnv;

class MessageBoxTest : public testing::Test {
protected:
  // Both are set before each test body and undone after it. Clearing the answer keeps a value from
  // the caller's shell out of the tests.
  ScopedEnv headless_{"TREBUCHET_HEADLESS", "1"};
  ScopedEnv answer_{"TREBUCHET_BOX_ANSWER", nullptr};
};

TEST_F(MessageBoxTest, UnattendedBoxWritesTitleAndTextAndGivesTheDefault) {
  support::OutputCapture err(STDERR_FILENO);
  EXPECT_EQ(platform::showMessageBox("C++ Exception Generated!", "Unable to load x",
                                     MessageBoxButtons::AbortRetryIgnore),
            MessageBoxResult::Ignore);
  EXPECT_EQ(platform::showMessageBox("Error!", "Out of luck", MessageBoxButtons::Ok,
                                     platform::MessageBoxIcon::Error),
            MessageBoxResult::Ok);
  // Null title and text are accepted.
  EXPECT_EQ(platform::showMessageBox(nullptr, nullptr, MessageBoxButtons::Ok), MessageBoxResult::Ok);
  std::string text = err.finish();
  EXPECT_NE(text.find("C++ Exception Generated!: Unable to load x"), std::string::npos) << text;
  EXPECT_NE(text.find("Error!: Out of luck"), std::string::npos) << text;
}

// Letter case doesn't matter, so "RETRY" gives Retry. An answer without a matching button, such as
// "ok" for AbortRetryIgnore, falls back to the default, Ignore.
TEST_F(MessageBoxTest, ConfiguredAnswerWhenTheBoxOffersIt) {
  struct {
    const char* answer;
    MessageBoxButtons buttons;
    MessageBoxResult expected;
  } cases[] = {
      {"abort", MessageBoxButtons::AbortRetryIgnore, MessageBoxResult::Abort},
      {"RETRY", MessageBoxButtons::AbortRetryIgnore, MessageBoxResult::Retry},
      {"Ignore", MessageBoxButtons::AbortRetryIgnore, MessageBoxResult::Ignore},
      {"ok", MessageBoxButtons::AbortRetryIgnore, MessageBoxResult::Ignore},
      {"maybe", MessageBoxButtons::AbortRetryIgnore, MessageBoxResult::Ignore},
      {"", MessageBoxButtons::AbortRetryIgnore, MessageBoxResult::Ignore},
      {"OK", MessageBoxButtons::Ok, MessageBoxResult::Ok},
      {"abort", MessageBoxButtons::Ok, MessageBoxResult::Ok},
  };
  for (const auto& c : cases) {
    ScopedEnv answer("TREBUCHET_BOX_ANSWER", c.answer);
    support::OutputCapture err(STDERR_FILENO);
    EXPECT_EQ(platform::showMessageBox("t", "x", c.buttons), c.expected) << c.answer;
  }
}

TEST_F(MessageBoxTest, NotInteractiveWithoutDisplayOrWhenHeadless) {
  EXPECT_FALSE(platform::messageBoxIsInteractive());
  // With headless switched off by "0", only the missing displays can still make the box
  // non-interactive.
  ScopedEnv notHeadless("TREBUCHET_HEADLESS", "0");
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  EXPECT_FALSE(platform::messageBoxIsInteractive());
  // No one to answer: returns at once instead of waiting for a click.
  support::OutputCapture err(STDERR_FILENO);
  EXPECT_EQ(platform::showMessageBox("t", "x", MessageBoxButtons::AbortRetryIgnore),
            MessageBoxResult::Ignore);
}

TEST_F(MessageBoxTest, StubAnswersAndRecordsInsteadOfStandardError) {
  support::OutputCapture err(STDERR_FILENO);
  {
    support::MessageBoxStub outer(MessageBoxResult::Retry);
    {
      support::MessageBoxStub inner(MessageBoxResult::Abort);
      EXPECT_EQ(platform::showMessageBox("a", "b", MessageBoxButtons::AbortRetryIgnore),
                MessageBoxResult::Abort);
      ASSERT_EQ(inner.boxes().size(), 1u);
      EXPECT_EQ(inner.boxes()[0].title, "a");
      EXPECT_EQ(inner.boxes()[0].text, "b");
    }
    // The outer stub is in force again once the inner one is gone. Its answer isn't matched
    // against the buttons: an Ok box gets Retry.
    EXPECT_EQ(platform::showMessageBox("c", "d", MessageBoxButtons::Ok), MessageBoxResult::Retry);
    // One box only: the inner stub kept "a" to itself.
    EXPECT_EQ(outer.boxes().size(), 1u);
  }
  EXPECT_EQ(err.finish(), "");
}

} // namespace
