// The platform services: languages, video player and web-address launcher.
#include "pf/Launcher.h"
#include "pf/Locale.h"
#include "platform/UrlLauncher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Filled by recordUrl and read by the test. It lives at file scope because the hook is a plain
// function pointer.
std::vector<std::string> s_opened;

bool recordUrl(void*, const char* const* argv) {
  // Element 0 of the argument vector is the program to run, so the address is element 1.
  s_opened.push_back(argv[1]);
  return false; // as when nothing handles the address
}

class LaunchRecorder {
public:
  // Setting the hook returns the one it replaces, which the destructor puts back, so later tests
  // launch as before.
  LaunchRecorder() : previous_(platform::setUrlLauncherHook({&recordUrl, nullptr})) {
    s_opened.clear();
  }
  ~LaunchRecorder() { platform::setUrlLauncherHook(previous_); }

private:
  platform::UrlLauncherHook previous_;
};

} // namespace

TEST(PlatformServices, LocaleAnswersEnglishEveryTime) {
  lang::Ptr<pf::Locale> locale = new pf::Locale;
  for (int round = 0; round < 3; ++round) {
    lang::Array<lang::String> languages = locale->getLanguages();
    ASSERT_EQ(languages.size(), 1);
    EXPECT_EQ(languages[0], "en_EN");
  }
  pf::Locale onStack;
  EXPECT_EQ(onStack.getLanguages()[0], "en_EN");
}

TEST(PlatformServices, LauncherHandsWebAddressesToTheDesktop) {
  LaunchRecorder recorder;
  {
    lang::Ptr<pf::Launcher> launcher = new pf::Launcher;
    launcher->openURL("https://example.org/page");
    // Refused and unhandled addresses pass quietly.
    EXPECT_NO_THROW(launcher->openURL("mailto:someone@example.org"));
    EXPECT_NO_THROW(launcher->openURL(""));
    EXPECT_NO_THROW(launcher->openURL("http://nothing.invalid/"));
  }
  // The mailto and empty addresses never reach the hook. The last one does, although the hook had
  // already answered false to the first.
  std::vector<std::string> expected = {"https://example.org/page", "http://nothing.invalid/"};
  EXPECT_EQ(s_opened, expected);
}
