#ifndef FRAMEWORK_KEYCODE_H
#define FRAMEWORK_KEYCODE_H

namespace framework {

// The engine's key codes: the index of a key in the application's held-key
// bytes and in the two tables below. KEY_NONE is never reported.
enum KeyCode {
  KEY_NONE = 0,
  KEY_A = 1,
  KEY_B = 2,
  KEY_C = 3,
  KEY_D = 4,
  KEY_E = 5,
  KEY_F = 6,
  KEY_G = 7,
  KEY_H = 8,
  KEY_I = 9,
  KEY_J = 10,
  KEY_K = 11,
  KEY_L = 12,
  KEY_M = 13,
  KEY_N = 14,
  KEY_O = 15,
  KEY_P = 16,
  KEY_Q = 17,
  KEY_R = 18,
  KEY_S = 19,
  KEY_T = 20,
  KEY_U = 21,
  KEY_V = 22,
  KEY_W = 23,
  KEY_X = 24,
  KEY_Y = 25,
  KEY_Z = 26,
  KEY_PAGEDOWN = 27,
  KEY_PAGEUP = 28,
  KEY_HOME = 29,
  KEY_END = 30,
  KEY_INSERT = 31,
  KEY_DELETE = 32,
  KEY_RETURN = 33,
  KEY_SHIFT = 34,
  KEY_CONTROL = 35,
  KEY_TAB = 36,
  KEY_SPACE = 37,
  KEY_BACKSPACE = 38,
  KEY_PAUSE = 39,
  KEY_ESCAPE = 40,
  KEY_F1 = 41,
  KEY_F2 = 42,
  KEY_F3 = 43,
  KEY_F4 = 44,
  KEY_F5 = 45,
  KEY_F6 = 46,
  KEY_F7 = 47,
  KEY_F8 = 48,
  KEY_F9 = 49,
  KEY_F10 = 50,
  KEY_F11 = 51,
  KEY_F12 = 52,
  KEY_LEFT = 53,
  KEY_RIGHT = 54,
  KEY_UP = 55,
  KEY_DOWN = 56,
  KEY_LBUTTON = 57,
  KEY_MBUTTON = 58,
  KEY_RBUTTON = 59,
  KEY_0 = 60,
  KEY_1 = 61,
  KEY_2 = 62,
  KEY_3 = 63,
  KEY_4 = 64,
  KEY_5 = 65,
  KEY_6 = 66,
  KEY_7 = 67,
  KEY_8 = 68,
  KEY_9 = 69,
  KEY_MULTIPLY = 70,
  KEY_ADD = 71,
  KEY_SUBTRACT = 72,
  KEY_DIVIDE = 73,
  KEY_LEFTSOFT = 74,
  KEY_RIGHTSOFT = 75,
  KEY_MIDDLE = 76,
  KEY_ASTERISK = 77,
  KEY_HASH = 78,
  KEY_CLEAR = 79,
  KEY_EDIT = 80,
  KEY_SEND = 81,
  KEY_VOLUME_UP = 82,
  KEY_VOLUME_DOWN = 83,
  KEY_GAMING_A = 84,
  KEY_GAMING_B = 85,
  KEY_BACK = 86,
  KEY_MENU = 87,
  KEY_COUNT = 88
};

// The key's upper-case name, as the game's key tables spell it ("A",
// "PAGEDOWN", "5"); null outside 0 to KEY_COUNT - 1.
const char* keyName(int code);

// The Windows virtual key the key comes from; 0 for a key that never occurs
// from the keyboard (the mouse buttons, the handset keys) and outside the
// table. The keypad digits also come from the digit row ('0' to '9').
int keyVirtualKey(int code);

} // namespace framework

#endif
