#ifndef APP_HOST_HOSTOWNER_H
#define APP_HOST_HOSTOWNER_H

#include "framework/App.h"

namespace game {
class Resources;
}

// The application that owns the script host, as the host sees it: the
// shell's application (paths, keys, OS interface, quit flag) with the view
// and audio state that the host reads every frame and the scripts'
// setWorldScale and setMaxWorldScale set.
class HostOwner : public framework::App {
public:
  explicit HostOwner(framework::OSInterface* os) : framework::App(os) {}

  // The resource registry; null once the application has released it.
  virtual game::Resources* resources() const = 0;

  // The last value the shell gave to activateAudio.
  virtual bool audioActive() const = 0;
  virtual float zoom() const = 0;
  // The zoom at the last wheel event or setZoom.
  virtual float referenceZoom() const = 0;
  // Zoom and reference zoom.
  virtual void setZoom(float zoom) = 0;
  // The zoom up to which wheel steps extend a running animation.
  virtual void setMaxZoom(float zoom) = 0;
};

#endif
