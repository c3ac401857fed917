#ifndef TESTS_GR_SUPPORT_RECORDEDCONTEXT_H
#define TESTS_GR_SUPPORT_RECORDEDCONTEXT_H

#include "gr/gl1/GL.h"
#include "gr/gl1/GL1_Context.h"
#include "gr/gl1/GL1_StateCache.h"
#include "gr/support/GLRecorder.h"
#include "lang/Ptr.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace grtest {

// Buffer names 1, 2, 3, ... for the recorder, which hands out none itself;
// made counts them.
struct BufferNames {
  static void GLAPIENTRY generate(GLsizei n, GLuint* names) {
    for (GLsizei i = 0; i < n; ++i)
      names[i] = ++last;
    made += n;
  }
  static inline GLuint last = 0;
  static inline int made = 0;
};

// An OpenGL 1 context on a fake window of the size given at construction,
// every OpenGL call recorded, not made. SetUp starts from a fresh state
// cache, opens the context in orientation 0, runs prepare and clears the
// record; TearDown drops the context, then the window.
class RecordedContextTest : public ::testing::Test {
protected:
  RecordedContextTest(int width, int height) : width_(width), height_(height) {}

public:
  void SetUp() override {
    gr::restoreStateCache();
    open(0);
    prepare();
    gl.clear();
  }
  void TearDown() override {
    context.reset();
    window.reset();
  }

  // Extra set-up once the context is open (OpenGL entries to replace and
  // the like); what it sends is cleared from the record.
  virtual void prepare() {}

  // A new window and a context of the orientation on it, in place of the
  // old ones; the calls are recorded.
  void open(int orientation) {
    platform::WindowParams params;
    params.width = width_;
    params.height = height_;
    window.reset(desktop.createWindow(params));
    context = gr::GL1_createContext(*window, orientation);
  }

  // Makes glGenBuffers hand out names (BufferNames), counted from 0.
  void nameBuffers() {
    BufferNames::made = 0;
    gr::gl1::gl.GenBuffers = &BufferNames::generate;
  }

  platform::FakeWindowSystem desktop;
  GLRecorder gl{false};
  std::unique_ptr<platform::Window> window;
  lang::Ptr<gr::GL1_Context> context;

private:
  int width_, height_;
};

} // namespace grtest

#endif
