// The configuration record and the shell's global copy.
#include "framework/AppConfig.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using framework::AppConfig;

namespace {

// Every field of c, in declaration order, one "name=value" each.
std::string fields(const AppConfig& c) {
  std::ostringstream s;
  s << "name=" << c.name.c_str() << " width=" << c.width << " height=" << c.height
    << " fullscreen=" << c.fullscreen << " showCursor=" << c.showCursor
    << " captureMouse=" << c.captureMouse << " iconId=" << c.iconId
    << " orientation=" << c.orientation << " framerate=" << c.framerate
    << " publisher=" << c.publisher.c_str() << " product=" << c.product.c_str();
  return s.str();
}

// Flags print as 1 or 0 because the stream is never set to print words, and an empty string leaves
// nothing after its '='. All eleven fields are in this one line, so a single comparison covers the
// whole record.
const char* const kInitial = "name= width=0 height=0 fullscreen=1 showCursor=1 captureMouse=0 "
                             "iconId=0 orientation=0 framerate=60 publisher= product=";

} // namespace

TEST(AppConfig, InitialValues) { EXPECT_EQ(fields(AppConfig()), kInitial); }

TEST(AppConfig, SetConfigCopiesEveryFieldAndResets) {
  // Each field gets a value unlike its initial one (framerate 0 against 60, showCursor 0 against
  // 1), so a field the copy leaves out shows up in the comparison.
  AppConfig c;
  c.name = "A game with a long window title";
  c.width = 1024;
  c.height = 768;
  c.fullscreen = false;
  c.showCursor = false;
  c.captureMouse = true;
  c.iconId = 101;
  c.orientation = 3;
  c.framerate = 0;
  c.publisher = "Studio";
  c.product = "Game";
  AppConfig& global = framework::setConfig(c);
  // The returned reference is the global record itself, not a second copy.
  EXPECT_EQ(&global, &framework::appConfig());
  EXPECT_EQ(fields(global),
            "name=A game with a long window title width=1024 height=768 fullscreen=0 "
            "showCursor=0 captureMouse=1 iconId=101 orientation=3 framerate=0 "
            "publisher=Studio product=Game");

  // The global record outlives this test, so giving it a default record checks the reset and also
  // leaves it clean for whatever runs next in the process.
  framework::setConfig(AppConfig());
  EXPECT_EQ(fields(framework::appConfig()), kInitial);
}
