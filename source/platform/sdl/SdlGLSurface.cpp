/*
 * Wraps an SDL OpenGL context that it owns, on a window that it only refers to and that must
 * outlive it.
 */
#include "SdlGLSurface.h"

#include "platform/Heap.h"

namespace platform {

namespace {

// What a frame of the software driver allocates and frees, with room to spare.
const std::size_t DRIVER_FRAME_MEMORY = 64u << 20;

} // namespace

SdlGLSurface::SdlGLSurface(SDL_Window* window, SDL_GLContext context)
    : window_(window), context_(context), depthBits_(0) {
  retainFreedHeap(DRIVER_FRAME_MEMORY);
  // Reads the current context, so the new context must already be current here; a failed query
  // reports depth 0.
  if (SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits_) != 0)
    depthBits_ = 0;
}

SdlGLSurface::~SdlGLSurface() {
  // Detaches the context before deletion, but leaves a different current context alone.
  if (SDL_GL_GetCurrentContext() == context_)
    SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(context_);
}

bool SdlGLSurface::makeCurrent() { return SDL_GL_MakeCurrent(window_, context_) == 0; }

void SdlGLSurface::swapBuffers() { SDL_GL_SwapWindow(window_); }

bool SdlGLSurface::setSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

void* SdlGLSurface::getProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

} // namespace platform
