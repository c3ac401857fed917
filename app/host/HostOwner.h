#ifndef APP_HOST_HOSTOWNER_H
#define APP_HOST_HOSTOWNER_H

// The view and audio state of the application that owns the script host:
// the host reads it every frame and the scripts' setWorldScale and
// setMaxWorldScale set it.
class HostOwner {
public:
  // The last value the shell gave to activateAudio.
  virtual bool audioActive() const = 0;
  virtual float zoom() const = 0;
  // The zoom at the last wheel event or setZoom.
  virtual float referenceZoom() const = 0;
  // Zoom and reference zoom.
  virtual void setZoom(float zoom) = 0;
  // The zoom up to which wheel steps extend a running animation.
  virtual void setMaxZoom(float zoom) = 0;

protected:
  ~HostOwner() {}
};

#endif
