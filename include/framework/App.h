#ifndef FRAMEWORK_APP_H
#define FRAMEWORK_APP_H

#include "framework/KeyCode.h"
#include "io/PathName.h"
#include "lang/Array.h"
#include "lang/String.h"

#include <cstdint>

namespace gr {
class Context;
}

namespace framework {

class OSInterface;

// The application: the one object through which the shell talks to the
// game. The shell calls its virtual operations and reads keys and quit
// directly. Constructing one makes it the current application; it is not
// reference-counted and is deleted through its virtual destructor. Main
// thread only.
class App {
public:
  // One touch, in window pixels.
  struct Touch {
    int32_t id;
    int32_t x;
    int32_t y;
  };

  explicit App(OSInterface* os);
  // May throw: the shell catches what the deletion of the application throws.
  virtual ~App() noexcept(false);
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // One frame: flags 3 from the frame step, 1 (with dt 0) for the redraw
  // while the window is resized.
  virtual void update(float dt, gr::Context* context, int flags) = 0;
  // A key's held byte went from clear to set, or from set to clear.
  virtual void keyDown(int key) {}
  virtual void keyUp(int key) {}
  virtual void orientationChanged() {}
  virtual void resolutionChanged() {}
  virtual void mouseMoved(int x, int y) {}
  // Signed wheel notches.
  virtual void mouseWheel(int steps) {}
  // Appends the touch.
  virtual void touchBegan(const Touch& touch);
  // The first touch with the same id takes the position; none: nothing.
  virtual void touchMoved(const Touch& touch);
  // Removes the first touch with the same id, keeping the order of the rest.
  virtual void touchEnded(const Touch& touch);
  // Clears every held key and the touches, whichever the new state.
  virtual void activate(bool active);
  virtual bool activateAudio(bool active) { return true; }

  // Sets the data directory (separators normalised).
  void setPath(const lang::String& directory);
  // The normalised path of name inside the data directory, under the OS
  // interface's base path; the empty name gives the data directory.
  lang::String getPath(const lang::String& name) const;

  OSInterface* getOS() const { return os_; }
  const lang::Array<Touch>& getTouches() const { return touches_; }

  // The current application, null when there is none.
  static App* getInstance() { return instance_; }
  // Deletes the current application (if any) and empties the per-user
  // folder path.
  static void destroyInstance();

  bool keys[KEY_COUNT]; // held state of each key code
  bool quit;            // the game asks the shell to end the run

private:
  static App* instance_;

  OSInterface* os_;
  io::PathName path_;
  lang::Array<Touch> touches_;
};

} // namespace framework

#endif
