#ifndef FRAMEWORK_WIN32_OSWIN32_H
#define FRAMEWORK_WIN32_OSWIN32_H

#include "framework/OSInterface.h"
#include "lang/String.h"

// The operating-system interface of the desktop shell, over the shell's
// main window and flags (framework/win32/Shell.h). The entry keeps the one
// instance for the whole run. Main thread only.
class OSWin32 : public framework::OSInterface {
public:
  OSWin32();
  ~OSWin32() override;

  // A copy of the base path (empty).
  lang::String getBasePath() const override;
  // New client size of the main window, its top-left corner kept.
  void setWindowSize(int width, int height) override;
  // Turns the context; then tells the application of the new orientation
  // and resolution.
  void setOrientation(int quarterTurns) override;
  void activate() override;
  void deactivate() override;
  void setFullscreen(bool on) override;
  bool isFullscreen() const override;
  void captureMouse(bool on) override;

private:
  lang::String basePath_;
};

#endif
