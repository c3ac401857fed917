#ifndef DEMO_DEMOAPP_H
#define DEMO_DEMOAPP_H

#include "framework/App.h"
#include "framework/win32/WinMain.h"

#include <cstdint>

namespace demo {

// A small application for the shell: clears the screen to a colour that
// each key press changes, logs the keys and quits on Escape. Unattended
// (TREBUCHET_HEADLESS=1) it quits by itself after TREBUCHET_DEMO_FRAMES
// frames (10 when not given).
class DemoApp : public framework::App {
public:
  DemoApp(framework::OSInterface* os, gr::Context* context);

  void update(float dt, gr::Context* context, int flags) override;
  void keyDown(int key) override;
  void keyUp(int key) override;
  void mouseWheel(int steps) override;

  uint32_t colour() const { return colour_; }
  int frames() const { return frames_; }

private:
  uint32_t colour_;
  int frames_;
  int frameLimit_; // 0: none
};

// The configuration step: an 800 x 600 window titled "Trebuchet demo" at
// 60 frames per second.
void readConfig(framework::OSInterface* os, framework::AppConfig& config);

// The demo as the entry runs it, on the OpenGL 1 context.
const framework::Program& program();

} // namespace demo

#endif
