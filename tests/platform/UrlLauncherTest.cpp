// Opening web addresses: which are handed on, and how the opener is started.
#include "platform/UrlLauncher.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Records the argument vectors instead of starting anything.
class Recorder {
public:
  // The hook carries this object's address as its context, so the Recorder must stay where it is
  // while installed. The hook that was in place is kept for the destructor to put back.
  Recorder() : previous_(platform::setUrlLauncherHook({&Recorder::record, this})) {}
  ~Recorder() { platform::setUrlLauncherHook(previous_); }

  std::vector<std::vector<std::string>> calls;

private:
  // Walks argv up to its closing null pointer and copies the strings, so the record does not
  // depend on the caller's array. Returning true reports a successful start, which openUrl is
  // expected to pass on.
  static bool record(void* context, const char* const* argv) {
    std::vector<std::string> args;
    for (; *argv; ++argv)
      args.push_back(*argv);
    static_cast<Recorder*>(context)->calls.push_back(args);
    return true;
  }

  platform::UrlLauncherHook previous_;
};

} // namespace

TEST(UrlLauncher, OnlyWebAddressesAreHandedOn) {
  struct Case {
    const char* url;
    bool opened;
  };
  const Case cases[] = {
      {"http://example.org/", true},
      {"https://example.org/a?b=c&d=$(rm -rf x)", false}, // spaces are refused
      {"https://example.org/a?b=c&d=$(id);`id`|x", true},  // no shell sees it
      {"HTTPS://EXAMPLE.ORG", true},
      {"http://", false},
      {"https:/example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"-http://example.org", false},
      {"ftp://example.org", false},
      {"http://exa\nmple.org", false},
      {"http://example.org/\x7f", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    // A new Recorder for each case starts with no calls, so the counts below belong to this
    // address alone.
    Recorder recorder;
    SCOPED_TRACE(c.url ? c.url : "null");
    EXPECT_EQ(platform::isWebAddress(c.url), c.opened);
    EXPECT_EQ(platform::openUrl(c.url), c.opened);
    if (c.opened) {
      ASSERT_EQ(recorder.calls.size(), 1u);
      std::vector<std::string> expected = {"xdg-open", c.url};
      EXPECT_EQ(recorder.calls[0], expected);
    } else {
      EXPECT_TRUE(recorder.calls.empty());
    }
  }
}

TEST(UrlLauncher, StartsTheOpenerWithTheAddressAsOneArgument) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/url-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string dir = pattern;
  // A stand-in opener on the search path that writes its arguments down.
  std::string script = dir + "/xdg-open";
  {
    // The inner block closes the stream, so the script is complete on disk before it is made
    // executable and run.
    std::ofstream out(script);
    // The script prints the argument count and then each argument, each followed by a bar, so one
    // argument gives "1|address|". Renaming the finished file means a reader finds either no
    // "args" or the whole of it.
    out << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" << dir << "/args.tmp\"\n"
        << "mv \"" << dir << "/args.tmp\" \"" << dir << "/args\"\n";
  }
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  const char* oldPath = std::getenv("PATH");
  std::string savedPath = oldPath ? oldPath : "";
  // The temporary folder goes first, so its xdg-open is found before an installed one.
  setenv("PATH", (dir + ":" + savedPath).c_str(), 1);

  // ${IFS} stands for a blank without containing one, since spaces are refused. A shell that
  // expanded this text would create a file named "pwned".
  const char* url = "https://example.org/?q=$(touch${IFS}pwned);touch${IFS}pwned";
  EXPECT_TRUE(platform::openUrl(url));
  setenv("PATH", savedPath.c_str(), 1);

  // The opener runs detached: wait for its whole output.
  const std::string expected = std::string("1|") + url + "|";
  std::string args;
  // While the file does not exist yet, the read gives an empty string and the wait goes on.
  support::eventually([&] {
    std::ifstream in(dir + "/args");
    std::stringstream text;
    text << in.rdbuf();
    args = text.str();
    return !args.empty();
  });
  EXPECT_EQ(args, expected);
  struct stat info;
  EXPECT_NE(stat("pwned", &info), 0);
  EXPECT_NE(stat((dir + "/pwned").c_str(), &info), 0);
  std::system(("rm -rf '" + dir + "'").c_str());
}
