/*
 * Keeps the state that an application shares with its platform layer: the current instance, the
 * held keys, the live touches and a folder for file names. The newest App constructed becomes the
 * current instance. getPath joins the platform's base path, the folder from setPath and the name,
 * in that order.
 */
#include "framework/App.h"

#include "framework/OSInterface.h"
#include "io/AppData.h"

#include <cstring>

namespace framework {

App* App::instance_ = nullptr;

App::App(OSInterface* os) : quit(false), os_(os), path_(lang::String()) {
  std::memset(keys, 0, sizeof keys);
  instance_ = this;
}

App::~App() noexcept(false) {
  // A newer App may have taken the pointer; clearing it then would unregister the wrong one.
  if (instance_ == this)
    instance_ = nullptr;
}

void App::touchBegan(const Touch& touch) { touches_.add(touch); }

void App::touchMoved(const Touch& touch) {
  for (Touch& t : touches_) {
    if (t.id == touch.id) {
      t.x = touch.x;
      t.y = touch.y;
      return;
    }
  }
}

void App::touchEnded(const Touch& touch) {
  for (int i = 0; i < touches_.size(); ++i) {
    if (touches_[i].id == touch.id) {
      touches_.removeAt(i);
      return;
    }
  }
}

void App::activate(bool) {
  // Cleared on activation and deactivation alike: a release that went elsewhere would leave its
  // key stuck.
  std::memset(keys, 0, sizeof keys);
  touches_.clear();
}

void App::setPath(const lang::String& directory) { path_ = io::PathName(directory); }

lang::String App::getPath(const lang::String& name) const {
  lang::String base = os_ ? os_->getBasePath() : lang::String();
  io::PathName directory(base, path_.path());
  if (name.empty())
    return directory.path();
  return io::PathName(directory.path(), name).path();
}

void App::destroyInstance() {
  // The destructor clears the pointer; the application may still use it
  // while it goes.
  delete instance_;
  instance_ = nullptr;
  io::setAppDataPath(lang::String());
}

} // namespace framework
