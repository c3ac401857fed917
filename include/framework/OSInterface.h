#ifndef FRAMEWORK_OSINTERFACE_H
#define FRAMEWORK_OSINTERFACE_H

#include "lang/Array.h"
#include "lang/String.h"

namespace framework {

// What the game may ask of the operating system. The shell implements it
// and keeps the one instance for the whole run; the application reaches it
// through App::getOS. Main thread only.
class OSInterface {
public:
  virtual ~OSInterface() {}

  // The folder that the data directory lies in (empty here).
  virtual lang::String getBasePath() const = 0;
  // New client size of the main window, its top-left corner kept.
  virtual void setWindowSize(int width, int height) = 0;
  // Turns the screen by quarter turns.
  virtual void setOrientation(int quarterTurns) = 0;
  virtual void setGameOff(bool off) {}
  virtual bool shouldDisableAudio() { return false; }
  // Marks the application active (or not) and tells it so.
  virtual void activate() = 0;
  virtual void deactivate() = 0;
  virtual void setFullscreen(bool on) = 0;
  virtual bool isFullscreen() const = 0;
  // Relative mouse mode on or off.
  virtual void captureMouse(bool on) = 0;

  // The command-line arguments, the program name first.
  lang::Array<lang::String>& getArguments() { return arguments_; }
  const lang::Array<lang::String>& getArguments() const { return arguments_; }

private:
  lang::Array<lang::String> arguments_;
};

} // namespace framework

#endif
