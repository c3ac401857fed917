#ifndef TESTS_FRAMEWORK_SHELLTESTKIT_H
#define TESTS_FRAMEWORK_SHELLTESTKIT_H

#include "framework/App.h"
#include "framework/AppConfig.h"
#include "framework/win32/Shell.h"
#include "framework/win32/WindowProc.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_StateCache.h"
#include "gr/support/GLRecorder.h"
#include "hgr/Globals.h"
#include "io/AppData.h"
#include "platform/fake/FakeWindow.h"
#include "platform/fake/FakeWindowSystem.h"

#include <functional>
#include <string>
#include <vector>

namespace shelltest {

// Calls written down, one line each, in order.
typedef std::vector<std::string> Lines;

// Writes down every call the shell makes on it, one line each ("keyDown 65",
// "mouseMoved 0 0", "update 3", ...); the dt of every update goes to dts.
class RecordingApp : public framework::App {
public:
  explicit RecordingApp(framework::OSInterface* os = nullptr) : App(os) {}
  ~RecordingApp() noexcept(false) override {
    if (onDelete)
      onDelete();
  }

  void update(float dt, gr::Context*, int flags) override {
    calls.push_back("update " + std::to_string(flags));
    dts.push_back(dt);
    if (onUpdate)
      onUpdate(*this);
  }
  void keyDown(int key) override { calls.push_back("keyDown " + std::to_string(key)); }
  void keyUp(int key) override { calls.push_back("keyUp " + std::to_string(key)); }
  void orientationChanged() override { calls.push_back("orientationChanged"); }
  void resolutionChanged() override { calls.push_back("resolutionChanged"); }
  void mouseMoved(int x, int y) override {
    calls.push_back("mouseMoved " + std::to_string(x) + " " + std::to_string(y));
  }
  void mouseWheel(int steps) override { calls.push_back("mouseWheel " + std::to_string(steps)); }
  void activate(bool active) override {
    App::activate(active);
    calls.push_back(std::string("activate ") + (active ? "1" : "0"));
  }
  bool activateAudio(bool active) override {
    calls.push_back(std::string("activateAudio ") + (active ? "1" : "0"));
    return true;
  }

  Lines take() {
    Lines out;
    out.swap(calls);
    return out;
  }

  Lines calls;
  std::vector<float> dts;
  std::function<void(RecordingApp&)> onUpdate;
  std::function<void()> onDelete;
};

// The OpenGL 1 context on a fake window (its OpenGL calls go to a recorder),
// with a readiness that the test sets.
class TestContext : public gr::GL1_Context {
public:
  TestContext(platform::Window& window, int orientation) : GL1_Context(window, orientation) {}
  bool isReady() const override { return ready; }
  bool ready = true;
};

// A fresh shell on a fake desktop: window, context and application are made
// on request and taken down at the end of the scope.
class ShellKit {
public:
  ShellKit() {
    gr::restoreStateCache();
    framework::shell() = framework::Shell();
    framework::setConfig(framework::AppConfig());
  }
  ~ShellKit() {
    framework::App::destroyInstance();
    hgr::destroyGlobals();
    framework::Shell& s = framework::shell();
    s.resourceManager.reset();
    s.context.reset();
    delete s.window;
    s = framework::Shell();
    framework::setConfig(framework::AppConfig());
    io::setAppDataPath(lang::String());
  }
  ShellKit(const ShellKit&) = delete;
  ShellKit& operator=(const ShellKit&) = delete;

  platform::FakeWindow& openWindow(int width = 800, int height = 600, bool fullscreen = false) {
    framework::shell().fullscreen = fullscreen;
    framework::shell().window = framework::createMainWindow(0, width, height, fullscreen);
    return window();
  }
  TestContext& makeContext(int orientation = 0) {
    TestContext* context = new TestContext(*framework::shell().window, orientation);
    framework::shell().context = context;
    return *context;
  }
  RecordingApp& makeApp() { return *new RecordingApp(nullptr); }

  // Everything at once: window, context, application, active.
  RecordingApp& openAll(int width = 800, int height = 600) {
    openWindow(width, height);
    makeContext();
    framework::shell().active = true;
    return makeApp();
  }

  platform::FakeWindow& window() { return *desktop.window(); }
  intptr_t send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    return framework::windowProc(framework::shell().window,
                                 platform::makeMessage(message, wParam, lParam));
  }

  grtest::GLRecorder gl{false};
  platform::FakeWindowSystem desktop;
};

} // namespace shelltest

#endif
