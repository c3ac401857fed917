/*
 * Carries out the application's requests to the platform through the window, context and flags in
 * the shared Shell, and tells the current App of changes in orientation and activity.
 */
#include "framework/win32/OSWin32.h"

#include "framework/App.h"
#include "framework/win32/Shell.h"
#include "framework/win32/WindowProc.h"
#include "gr/Context.h"

using framework::App;
using framework::shell;

OSWin32::OSWin32() {}

OSWin32::~OSWin32() {}

lang::String OSWin32::getBasePath() const { return basePath_; }

void OSWin32::setWindowSize(int width, int height) {
  if (shell().window)
    shell().window->setClientSize(width, height);
}

void OSWin32::setOrientation(int quarterTurns) {
  gr::Context* context = shell().context;
  if (!context)
    return;
  // The context turns first, so that the application's callbacks find the new orientation.
  context->setOrientation(quarterTurns);
  if (App* app = App::getInstance()) {
    app->orientationChanged();
    app->resolutionChanged();
  }
}

void OSWin32::activate() {
  shell().active = true;
  if (App* app = App::getInstance()) {
    app->activate(true);
    app->activateAudio(shell().active);
  }
}

void OSWin32::deactivate() {
  shell().active = false;
  if (App* app = App::getInstance()) {
    app->activate(false);
    app->activateAudio(false);
  }
  // The main loop draws no frames while inactive, so the paused state is drawn here once.
  framework::redrawWindow();
}

void OSWin32::setFullscreen(bool on) { framework::setFullscreen(shell().window, on); }

bool OSWin32::isFullscreen() const { return shell().fullscreen; }

// Only sets the flag; updateFrame takes the capture on an active frame.
void OSWin32::captureMouse(bool on) { shell().mouseCaptured = on; }
