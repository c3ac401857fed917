#ifndef TESTS_GR_SUPPORT_REALCONTEXT_H
#define TESTS_GR_SUPPORT_REALCONTEXT_H

#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_StateCache.h"
#include "lang/Ptr.h"
#include "platform/RunningThreads.h"
#include "platform/Window.h"
#include "platform/WindowSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace grtest {

// An OpenGL 1 context on a real window of the SDL desktop, for tests that read
// OpenGL back. Needs an X display (xvfb-run provides one); tests skip without.
class RealContext {
public:
  // False when there is no display to open a window on.
  static bool displayPresent() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
  }

  // A window of width x height with a context of the orientation; false
  // (after a test failure) when either cannot be made.
  bool open(int width, int height, int orientation) {
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's software driver keeps blocks that it never frees (a scissored
    // clear makes some): not counted as leaks while a real context is open.
    // The context's own allocations are checked by the tests on the fake desktop.
    if (!leakChecksOff_)
      __lsan_disable();
    leakChecksOff_ = true;
#endif
    // The tests' environment names SDL's dummy driver, which has no OpenGL.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    platform::WindowParams params;
    params.title = "gr test";
    params.width = width;
    params.height = height;
    window_.reset(platform::windowSystem().createWindow(params));
    static const bool closesAtExit = std::atexit(closeDesktop) == 0;
    (void)closesAtExit;
    if (!window_) {
      ADD_FAILURE() << "no window";
      return false;
    }
    context_ = gr::GL1_createContext(*window_, orientation);
    return true;
  }

  ~RealContext() {
    context_.reset();
    window_.reset();
#if defined(__SANITIZE_ADDRESS__)
    if (leakChecksOff_)
      __lsan_enable();
#endif
  }

  gr::GL1_Context& context() { return *context_; }

private:
  // At exit, before LeakSanitizer's check (whose handler was registered
  // first, so runs after this one): closing the display ends the OpenGL
  // driver's threads (its shader cache's, llvmpipe's), where one still ending
  // while the check runs crashes its tracer. A thread left then ends the
  // program with a failure.
  static void closeDesktop() {
    platform::windowSystem().close();
    std::vector<std::string> left = platform::otherRunningThreads();
    if (left.empty())
      return;
    std::string names;
    for (const std::string& name : left)
      names += " " + name;
    std::fprintf(stderr, "%zu threads still running at exit:%s\n", left.size(), names.c_str());
    std::_Exit(1);
  }

  std::unique_ptr<platform::Window> window_;
  lang::Ptr<gr::GL1_Context> context_;
  bool leakChecksOff_ = false;
};

} // namespace grtest

// Skips the test when there is no display.
#define TREB_NEED_DISPLAY()                                                                        \
  do {                                                                                             \
    if (!grtest::RealContext::displayPresent())                                                    \
      GTEST_SKIP() << "no display: run under xvfb-run";                                            \
  } while (0)

namespace grtest {

// A test on a real context of the size given at construction, orientation
// 0: SetUp skips without a display, opens it and runs prepare.
class RealContextTest : public ::testing::Test {
protected:
  RealContextTest(int width, int height) : width_(width), height_(height) {}

  void SetUp() override {
    TREB_NEED_DISPLAY();
    ASSERT_TRUE(real.open(width_, height_, 0));
    prepare();
  }
  // Extra set-up once the context is open.
  virtual void prepare() {}

  gr::GL1_Context& context() { return real.context(); }

  RealContext real;

private:
  int width_, height_;
};

// The bottom-left width x height pixels of the current framebuffer as 8-bit
// channels of format (GL_RGBA or GL_RGB), top row first.
inline std::vector<unsigned char> readPixels(int width, int height, GLenum format = GL_RGBA) {
  const size_t row = size_t(width) * (format == GL_RGB ? 3 : 4);
  std::vector<unsigned char> bottomUp(row * size_t(height)), topDown(bottomUp.size());
  gr::gl1::gl.Finish();
  gr::gl1::gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gr::gl1::gl.ReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, bottomUp.data());
  for (int y = 0; y < height; ++y)
    std::copy(bottomUp.begin() + y * row, bottomUp.begin() + (y + 1) * row,
              topDown.begin() + (height - 1 - y) * row);
  return topDown;
}

// The first value OpenGL reports for name.
inline GLint integer(GLenum name) {
  GLint v[4] = {0, 0, 0, 0};
  gr::gl1::gl.GetIntegerv(name, v);
  return v[0];
}

} // namespace grtest

#endif
