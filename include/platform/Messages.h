#ifndef PLATFORM_MESSAGES_H
#define PLATFORM_MESSAGES_H

#include <cstdint>

namespace platform {

// The window messages the main window's procedure consumes, with the numbers
// and parameter packing of the Windows messages they stand for.
enum : uint32_t {
  WM_NULL = 0x0000,
  WM_MOVE = 0x0003,        // lParam: client left (low word), top (high word)
  WM_SIZE = 0x0005,        // wParam: SIZE_*; lParam: client width (low), height (high)
  WM_ACTIVATE = 0x0006,    // wParam low word: WA_INACTIVE or WA_ACTIVE
  WM_PAINT = 0x000F,       // part of the client area was uncovered and needs drawing
  WM_CLOSE = 0x0010,       // the user asked to close the window
  WM_QUIT = 0x0012,        // wParam: the exit code given to postQuitMessage
  WM_ACTIVATEAPP = 0x001C, // wParam: 0 or 1
  WM_SETCURSOR = 0x0020,   // lParam low word: hit-test code (HTCLIENT)
  WM_KEYDOWN = 0x0100,     // wParam: virtual key; lParam: repeat count, bit 30 repeat
  WM_KEYUP = 0x0101,
  WM_SYSKEYDOWN = 0x0104,  // a key pressed while Alt (without Ctrl) is held, and Alt
  WM_SYSKEYUP = 0x0105,    // never sent: every release comes as WM_KEYUP
  WM_MOUSEMOVE = 0x0200,   // wParam: MK_* buttons; lParam: signed client x (low), y (high)
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MOUSEWHEEL = 0x020A,  // wParam high word: signed delta, WHEEL_DELTA per notch
  WM_MOUSELEAVE = 0x02A3   // once per trackMouseLeave request
};

enum {
  SIZE_RESTORED = 0,
  SIZE_MINIMIZED = 1,
  SIZE_MAXIMIZED = 2,
  WA_INACTIVE = 0,
  WA_ACTIVE = 1,
  HTCLIENT = 1,
  MK_LBUTTON = 0x0001,
  MK_RBUTTON = 0x0002,
  MK_SHIFT = 0x0004,
  MK_CONTROL = 0x0008,
  MK_MBUTTON = 0x0010,
  WHEEL_DELTA = 120
};

// One message as the queue delivers it.
struct Message {
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

// Two 16-bit halves packed as Windows packs them (low word first).
inline intptr_t makeLParam(int low, int high) {
  return static_cast<intptr_t>(static_cast<uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
inline uintptr_t makeWParam(int low, int high) {
  return static_cast<uintptr_t>(makeLParam(low, high));
}

inline int loWord(uintptr_t value) { return static_cast<int>(value & 0xFFFF); }
inline int hiWord(uintptr_t value) { return static_cast<int>((value >> 16) & 0xFFFF); }
// The halves read as signed 16-bit numbers (positions left of or above the
// client area, wheel deltas).
inline int signedLoWord(uintptr_t value) { return static_cast<int16_t>(value & 0xFFFF); }
inline int signedHiWord(uintptr_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }

inline Message makeMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
  Message m;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  return m;
}

} // namespace platform

#endif
