/*
 * Turns SDL events into window messages in the Win32 form. The translate method writes up to two
 * messages to the caller's array and returns how many, with 0 for an event that has no
 * counterpart. Between calls the object remembers the mouse buttons held, the last window size and
 * whether a leave message is wanted, because some events lack what their message must carry.
 * Events must therefore be passed in the order they arrive.
 */
#include "platform/sdl/SdlMessages.h"

#include "platform/VirtualKeys.h"

#include <cmath>

namespace platform {

namespace {

// Keys whose virtual key does not depend on the layout, by position.
struct ScancodeKey {
  SDL_Scancode scancode;
  int vk;
};

// Digits go by position because some layouts give punctuation there: the French key for 1 yields
// an ampersand unshifted, yet must report '1'. Left and right modifiers share one code.
const ScancodeKey kFixedKeys[] = {
    {SDL_SCANCODE_1, '1'}, {SDL_SCANCODE_2, '2'}, {SDL_SCANCODE_3, '3'},
    {SDL_SCANCODE_4, '4'}, {SDL_SCANCODE_5, '5'}, {SDL_SCANCODE_6, '6'},
    {SDL_SCANCODE_7, '7'}, {SDL_SCANCODE_8, '8'}, {SDL_SCANCODE_9, '9'},
    {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0}, {SDL_SCANCODE_KP_1, VK_NUMPAD1},
    {SDL_SCANCODE_KP_2, VK_NUMPAD2}, {SDL_SCANCODE_KP_3, VK_NUMPAD3},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4}, {SDL_SCANCODE_KP_5, VK_NUMPAD5},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6}, {SDL_SCANCODE_KP_7, VK_NUMPAD7},
    {SDL_SCANCODE_KP_8, VK_NUMPAD8}, {SDL_SCANCODE_KP_9, VK_NUMPAD9},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN}, {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_PLUS, VK_ADD}, {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE}, {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_RETURN, VK_RETURN}, {SDL_SCANCODE_RETURN2, VK_RETURN},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE}, {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB}, {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT}, {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_CONTROL}, {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LALT, VK_MENU}, {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL}, {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT}, {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR}, {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_HOME, VK_HOME}, {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_INSERT, VK_INSERT}, {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_LEFT, VK_LEFT}, {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_UP, VK_UP}, {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_F1, VK_F1}, {SDL_SCANCODE_F2, VK_F2}, {SDL_SCANCODE_F3, VK_F3},
    {SDL_SCANCODE_F4, VK_F4}, {SDL_SCANCODE_F5, VK_F5}, {SDL_SCANCODE_F6, VK_F6},
    {SDL_SCANCODE_F7, VK_F7}, {SDL_SCANCODE_F8, VK_F8}, {SDL_SCANCODE_F9, VK_F9},
    {SDL_SCANCODE_F10, VK_F10}, {SDL_SCANCODE_F11, VK_F11}, {SDL_SCANCODE_F12, VK_F12},
};

int buttonFlag(Uint8 button) {
  switch (button) {
  case SDL_BUTTON_LEFT: return MK_LBUTTON;
  case SDL_BUTTON_MIDDLE: return MK_MBUTTON;
  case SDL_BUTTON_RIGHT: return MK_RBUTTON;
  // Extra buttons have no flag here, and translate drops their events.
  default: return 0;
  }
}

int buttonFlags(Uint32 state) {
  int flags = 0;
  if (state & SDL_BUTTON_LMASK)
    flags |= MK_LBUTTON;
  if (state & SDL_BUTTON_MMASK)
    flags |= MK_MBUTTON;
  if (state & SDL_BUTTON_RMASK)
    flags |= MK_RBUTTON;
  return flags;
}

// The key message's lParam: repeat count 1, scancode byte, Alt (bit 29),
// previous state (bit 30) and release (bit 31).
intptr_t keyLParam(const SDL_KeyboardEvent& k, bool alt) {
  // Scancode 4 (the A position) gives 0x00040001 when pressed and 0xC0040001 when released.
  uint32_t bits = 1u | (static_cast<uint32_t>(k.keysym.scancode & 0xFF) << 16);
  if (alt)
    bits |= 1u << 29;
  if (k.type == SDL_KEYUP)
    bits |= (1u << 30) | (1u << 31);
  else if (k.repeat)
    bits |= 1u << 30;
  // Where intptr_t has 64 bits the value stays positive, since bit 31 is not sign-extended from an
  // unsigned source.
  return static_cast<intptr_t>(bits);
}

} // namespace

// Tries the fixed positions, then the letter that the layout gives, then the letter's position. On
// a French layout the key at position Q has the symbol a and so returns 'A'. Zero means no virtual
// key.
int SdlMessages::virtualKey(const SDL_Keysym& key) {
  for (const ScancodeKey& k : kFixedKeys) {
    if (k.scancode == key.scancode)
      return k.vk;
  }
  if (key.sym >= SDLK_a && key.sym <= SDLK_z)
    return 'A' + (key.sym - SDLK_a);
  // Serves layouts without Latin letters: a Cyrillic symbol at position A still returns 'A'. An
  // ASCII symbol that is no letter, such as the Dvorak apostrophe at position Q, is left out, as
  // the layout has put punctuation there.
  if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z &&
      !(key.sym >= 0 && key.sym < 0x80))
    return 'A' + (key.scancode - SDL_SCANCODE_A);
  return 0;
}

// The array needs room for two messages, which mouse motion fills.
int SdlMessages::translate(const SDL_Event& e, Message* out) {
  switch (e.type) {
  case SDL_QUIT:
    out[0] = makeMessage(WM_CLOSE);
    return 1;

  case SDL_KEYDOWN:
  case SDL_KEYUP: {
    int vk = virtualKey(e.key.keysym);
    if (vk == 0)
      return 0;
    // Alt's own key counts as Alt whatever the modifier state says, so its release carries bit 29
    // too.
    bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
    // With Ctrl as well (AltGr among them) a key is an ordinary key.
    bool system = alt && (e.key.keysym.mod & KMOD_CTRL) == 0;
    // A release always comes as WM_KEYUP, Alt held or not, so that no key
    // stays down in the window procedure.
    uint32_t id = e.type == SDL_KEYUP ? WM_KEYUP : system ? WM_SYSKEYDOWN : WM_KEYDOWN;
    out[0] = makeMessage(id, static_cast<uintptr_t>(vk), keyLParam(e.key, alt));
    return 1;
  }

  case SDL_MOUSEMOTION:
    // Motion reports the whole button state, so it replaces the remembered one and corrects a
    // press or release that was missed.
    buttons_ = buttonFlags(e.motion.state);
    out[0] = makeMessage(WM_SETCURSOR, 0, makeLParam(HTCLIENT, WM_MOUSEMOVE));
    out[1] = makeMessage(WM_MOUSEMOVE, static_cast<uintptr_t>(buttons_),
                         makeLParam(e.motion.x, e.motion.y));
    return 2;

  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP: {
    int flag = buttonFlag(e.button.button);
    if (!flag)
      return 0;
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    // Updated before the message is made: a press includes its own flag and a release does not.
    // Releasing right while left is held sends MK_LBUTTON alone.
    if (down)
      buttons_ |= flag;
    else
      buttons_ &= ~flag;
    uint32_t id = flag == MK_LBUTTON ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                  : flag == MK_MBUTTON ? (down ? WM_MBUTTONDOWN : WM_MBUTTONUP)
                                       : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
    out[0] = makeMessage(id, static_cast<uintptr_t>(buttons_), makeLParam(e.button.x, e.button.y));
    return 1;
  }

  case SDL_MOUSEWHEEL: {
    float notches = e.wheel.preciseY;
    if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
      notches = -notches;
    // Precise scrolling gives fractions: with 120 units to a notch, half a notch becomes 60.
    float delta = std::round(notches * WHEEL_DELTA);
    // NaN would fail every comparison below and reach the integer cast, which is undefined for it.
    if (std::isnan(delta))
      return 0;
    // The delta travels as a signed 16-bit word, so a larger one would wrap and could reverse the
    // direction.
    if (delta < -32768.0f)
      delta = -32768.0f;
    if (delta > 32767.0f)
      delta = 32767.0f;
    // Movement too small to round to one unit sends nothing, and the remainder is not carried
    // over.
    if (delta == 0.0f)
      return 0;
    out[0] = makeMessage(WM_MOUSEWHEEL, makeWParam(buttons_, static_cast<int>(delta)), 0);
    return 1;
  }

  case SDL_WINDOWEVENT:
    switch (e.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // Kept because the maximized and restored events bring no size of their own.
      width_ = e.window.data1;
      height_ = e.window.data2;
      out[0] = makeMessage(WM_SIZE, SIZE_RESTORED, makeLParam(width_, height_));
      return 1;
    case SDL_WINDOWEVENT_MINIMIZED:
      // Leaves the remembered size alone, so a later restore can report it.
      out[0] = makeMessage(WM_SIZE, SIZE_MINIMIZED, 0);
      return 1;
    case SDL_WINDOWEVENT_MAXIMIZED:
      out[0] = makeMessage(WM_SIZE, SIZE_MAXIMIZED, makeLParam(width_, height_));
      return 1;
    case SDL_WINDOWEVENT_RESTORED:
      out[0] = makeMessage(WM_SIZE, SIZE_RESTORED, makeLParam(width_, height_));
      return 1;
    case SDL_WINDOWEVENT_EXPOSED:
      out[0] = makeMessage(WM_PAINT);
      return 1;
    case SDL_WINDOWEVENT_MOVED:
      out[0] = makeMessage(WM_MOVE, 0, makeLParam(e.window.data1, e.window.data2));
      return 1;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      out[0] = makeMessage(WM_ACTIVATE, WA_ACTIVE, 0);
      return 1;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      out[0] = makeMessage(WM_ACTIVATE, WA_INACTIVE, 0);
      return 1;
    case SDL_WINDOWEVENT_CLOSE:
      out[0] = makeMessage(WM_CLOSE);
      return 1;
    case SDL_WINDOWEVENT_LEAVE:
      // Each arming gives one leave message; further leaves are dropped until it is armed again.
      if (!leaveArmed_)
        return 0;
      leaveArmed_ = false;
      out[0] = makeMessage(WM_MOUSELEAVE);
      return 1;
    default:
      return 0;
    }

  default:
    return 0;
  }
}

} // namespace platform
