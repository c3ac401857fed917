/*
 * Implements the demo's side of the framework: program() hands over the functions that fill in the
 * configuration and create the app. From then on the app reacts to callbacks: key presses choose
 * the colour that the next update() clears to. Escape or a reached frame limit ends the run by
 * setting quit.
 */
#include "DemoApp.h"

#include "framework/AppConfig.h"
#include "framework/KeyCode.h"
#include "gr/Context.h"
#include "lang/Debug.h"

#include <cstdlib>
#include <cstring>

namespace demo {

namespace {

const uint32_t kColours[] = {0xFF203040, 0xFF802020, 0xFF208020, 0xFF202080,
                             0xFF808020, 0xFF208080, 0xFF802080, 0xFFC0C0C0};
const int kColourCount = sizeof kColours / sizeof kColours[0];

// Returns 0, no limit, unless the run is headless. A given count is clamped to 1 to 1000000, so
// "abc", which strtol reads as 0, gives 1.
int frameLimitFromEnvironment() {
  const char* headless = std::getenv("TREBUCHET_HEADLESS");
  if (!headless || std::strcmp(headless, "1") != 0)
    return 0;
  const char* frames = std::getenv("TREBUCHET_DEMO_FRAMES");
  if (!frames || !*frames)
    return 10;
  long n = std::strtol(frames, nullptr, 10);
  return n < 1 ? 1 : n > 1000000 ? 1000000 : static_cast<int>(n);
}

framework::App* createApp(framework::OSInterface* os, gr::Context* context) {
  return new DemoApp(os, context);
}

} // namespace

DemoApp::DemoApp(framework::OSInterface* os, gr::Context*)
    : App(os), colour_(kColours[0]), frames_(0), frameLimit_(frameLimitFromEnvironment()) {}

void DemoApp::update(float, gr::Context* context, int flags) {
  context->beginScene();
  context->clear(colour_, true, true, true);
  context->endScene();
  context->present();
  context->statistics.reset();
  // Updates without this bit still draw and present but do not count towards the frame limit.
  if ((flags & 2) == 0)
    return;
  ++frames_;
  if (frameLimit_ > 0 && frames_ >= frameLimit_) {
    debugPrint("demo: %d frames drawn, quitting\n", frames_);
    quit = true;
  }
}

void DemoApp::keyDown(int key) {
  debugPrint("demo: key %s down\n", framework::keyName(key));
  if (key == framework::KEY_ESCAPE) {
    quit = true;
    return;
  }
  // Keys that differ by a multiple of 8 share a colour: key 13 gives index 5, 0xFF208080.
  colour_ = kColours[key % kColourCount];
}

void DemoApp::keyUp(int key) { debugPrint("demo: key %s up\n", framework::keyName(key)); }

void DemoApp::mouseWheel(int steps) { debugPrint("demo: wheel %d\n", steps); }

void readConfig(framework::OSInterface*, framework::AppConfig& config) {
  config.name = "Trebuchet demo";
  config.width = 800;
  config.height = 600;
  config.fullscreen = false;
  config.framerate = 60;
}

const framework::Program& program() {
  static const framework::Program s_program = {&readConfig, &createApp, nullptr};
  return s_program;
}

} // namespace demo
