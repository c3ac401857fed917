#ifndef PLATFORM_SDLGLSURFACE_H
#define PLATFORM_SDLGLSURFACE_H

#include "platform/GLSurface.h"

#include <SDL_video.h>

namespace platform {

// An SDL OpenGL context on an SDL window.
class SdlGLSurface : public GLSurface {
public:
  // Takes over context, which SDL has just made current on window.
  SdlGLSurface(SDL_Window* window, SDL_GLContext context);
  ~SdlGLSurface() override;

  bool makeCurrent() override;
  void swapBuffers() override;
  bool setSwapInterval(int interval) override;
  void* getProcAddress(const char* name) override;
  int depthBits() const override { return depthBits_; }

private:
  SDL_Window* window_;
  SDL_GLContext context_;
  int depthBits_;
};

} // namespace platform

#endif
