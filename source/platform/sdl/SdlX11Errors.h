#ifndef PLATFORM_SDLX11ERRORS_H
#define PLATFORM_SDLX11ERRORS_H

namespace platform {

// Xlib's errors, which its default handler answers by ending the process.
//
// SDL's X11 driver wakes a thread waiting for events (SDL_WaitEvent, and
// SDL_WaitEventTimeout) by sending an event to the waiting window over a
// second connection to the display. A window destroyed soon after, over the
// first, may be gone when the server comes to the event: the send then
// fails with BadWindow, reported whenever Xlib next reads that connection,
// at the latest when SDL closes it with the video.
//
// Installs, once per process and before SDL's video starts (which keeps
// the handler it finds, and puts it back when the video ends), a handler
// that drops BadWindow from X_SendEvent, an event for a window that is no
// more, logging the first, and hands every other error to the handler it
// replaced. Nothing on a system without Xlib. Any thread.
void dropEventsSentToGoneWindows();

} // namespace platform

#endif
