#ifndef PLATFORM_GLSURFACE_H
#define PLATFORM_GLSURFACE_H

namespace platform {

// An OpenGL 1.x context on a window, in the pixel format the window was made
// with (double-buffered RGBA, 8 bits per colour, a 32-bit depth buffer or 24
// bits when the display offers no 32). Deleting it deletes the context; the
// window must outlive it. Main thread only.
class GLSurface {
public:
  virtual ~GLSurface() {}

  // Makes the context current on the calling thread; false when refused.
  virtual bool makeCurrent() = 0;
  // Shows the back buffer.
  virtual void swapBuffers() = 0;
  // Frames per swap (0 no waiting, 1 one vertical blank). False when the
  // driver refuses; callers may ignore that.
  virtual bool setSwapInterval(int interval) = 0;
  // An entry point of the driver by name. As with GLX, a name the driver
  // does not know may still give an address: check the version or the
  // extension string before calling one beyond OpenGL 1.1.
  virtual void* getProcAddress(const char* name) = 0;
  // The depth bits the pixel format has.
  virtual int depthBits() const = 0;
};

} // namespace platform

#endif
