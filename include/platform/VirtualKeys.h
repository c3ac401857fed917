#ifndef PLATFORM_VIRTUALKEYS_H
#define PLATFORM_VIRTUALKEYS_H

namespace platform {

// Windows virtual-key numbers carried by the key messages. Letters and the
// digit row use their upper-case ASCII codes ('A' to 'Z', '0' to '9').
enum {
  VK_BACK = 8,
  VK_TAB = 9,
  VK_RETURN = 13, // both Enter keys
  VK_SHIFT = 16,  // both Shift keys
  VK_CONTROL = 17, // both Ctrl keys
  VK_MENU = 18,   // both Alt keys
  VK_PAUSE = 19,
  VK_CAPITAL = 20,
  VK_ESCAPE = 27,
  VK_SPACE = 32,
  VK_PRIOR = 33,
  VK_NEXT = 34,
  VK_END = 35,
  VK_HOME = 36,
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
  VK_SNAPSHOT = 44,
  VK_INSERT = 45,
  VK_DELETE = 46,
  VK_NUMPAD0 = 96,
  VK_NUMPAD1 = 97,
  VK_NUMPAD2 = 98,
  VK_NUMPAD3 = 99,
  VK_NUMPAD4 = 100,
  VK_NUMPAD5 = 101,
  VK_NUMPAD6 = 102,
  VK_NUMPAD7 = 103,
  VK_NUMPAD8 = 104,
  VK_NUMPAD9 = 105,
  VK_MULTIPLY = 106,
  VK_ADD = 107,
  VK_SUBTRACT = 109,
  VK_DECIMAL = 110,
  VK_DIVIDE = 111,
  VK_F1 = 112,
  VK_F2 = 113,
  VK_F3 = 114,
  VK_F4 = 115,
  VK_F5 = 116,
  VK_F6 = 117,
  VK_F7 = 118,
  VK_F8 = 119,
  VK_F9 = 120,
  VK_F10 = 121,
  VK_F11 = 122,
  VK_F12 = 123,
  VK_NUMLOCK = 144,
  VK_SCROLL = 145
};

} // namespace platform

#endif
