// SDL events become the window messages the main window's procedure reads.
#include "platform/sdl/SdlMessages.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace platform;

namespace {

// Builds a key press or release. SDL_Event is a union, so it is zeroed first to leave no field
// undefined. By default no modifier is held and the key isn't an automatic repeat.
SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE,
                   Uint8 repeat = 0) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

// What data1 and data2 mean depends on the event: width and height for a size change, x and y for
// a move, unused for the others here.
SDL_Event windowEvent(Uint8 event, int data1 = 0, int data2 = 0) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

// Sets both forms of the wheel's travel. The whole-number y drops fractions, so 0.5 of a notch
// leaves it 0 and only preciseY tells of the movement.
SDL_Event wheelEvent(float preciseY, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.preciseY = preciseY;
  e.wheel.y = static_cast<Sint32>(preciseY);
  e.wheel.direction = direction;
  return e;
}

// Builds a press or release of one mouse button at x, y. Which other buttons are held isn't part
// of it; the translator has to remember that.
SDL_Event buttonEvent(Uint32 type, Uint8 button, int x, int y) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

} // namespace

// The virtual key comes partly from the place of the key and partly from the layout. Digits go by
// scancode: the 5 key gives '5' although AZERTY reports '('. Letters go by the layout's symbol, so
// SDLK_a at Q's place gives 'A'; when the symbol is no Latin letter, as with Cyrillic 0x0444, the
// scancode decides. Left and right Shift or Ctrl share one code, as do both Enter keys.
TEST(MessageTranslation, KeysGiveTheirVirtualKeys) {
  struct Case {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    int vk;
  };
  const Case cases[] = {
      {"digit row, US", SDL_SCANCODE_5, SDLK_5, '5'},
      // AZERTY prints '(' on the 5 key and needs Shift for the digit.
      {"digit row, AZERTY", SDL_SCANCODE_5, '(', '5'},
      {"AZERTY 0", SDL_SCANCODE_0, 0xE0 /* a grave */, '0'},
      {"keypad 5", SDL_SCANCODE_KP_5, SDLK_KP_5, VK_NUMPAD5},
      {"keypad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, VK_NUMPAD0},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, VK_RETURN},
      {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, VK_RETURN},
      {"keypad plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, VK_ADD},
      {"keypad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, VK_SUBTRACT},
      {"keypad times", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, VK_MULTIPLY},
      {"keypad divide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, VK_DIVIDE},
      {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, VK_SHIFT},
      {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, VK_SHIFT},
      {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, VK_CONTROL},
      {"right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, VK_CONTROL},
      // The layout decides the letter: AZERTY's key at Q's place is A.
      {"AZERTY A", SDL_SCANCODE_Q, SDLK_a, 'A'},
      {"US Z", SDL_SCANCODE_Z, SDLK_z, 'Z'},
      // A layout without Latin letters keeps the position.
      {"Cyrillic at A", SDL_SCANCODE_A, 0x0444, 'A'},
      {"page down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, VK_NEXT},
      {"page up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, VK_PRIOR},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, VK_F12},
      {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, VK_BACK},
      {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, VK_PAUSE},
      {"left arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, VK_LEFT},
      {"down arrow", SDL_SCANCODE_DOWN, SDLK_DOWN, VK_DOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new translator for each case, so nothing remembered from one key can affect the next.
    SdlMessages messages;
    // translate fills this from the front and returns how many entries it used. MAX_MESSAGES is
    // the size the callers here always provide.
    Message out[SdlMessages::MAX_MESSAGES];
    ASSERT_EQ(messages.translate(keyEvent(SDL_KEYDOWN, c.scancode, c.sym), out), 1);
    EXPECT_EQ(out[0].message, WM_KEYDOWN);
    EXPECT_EQ(static_cast<int>(out[0].wParam), c.vk);
    // The release must name the same virtual key as the press, or the receiver would take the key
    // as still held.
    ASSERT_EQ(messages.translate(keyEvent(SDL_KEYUP, c.scancode, c.sym), out), 1);
    EXPECT_EQ(out[0].message, WM_KEYUP);
    EXPECT_EQ(static_cast<int>(out[0].wParam), c.vk);
  }
}

// A key without a code is dropped on press and on release alike, so no lone WM_KEYUP arrives. The
// AZERTY comma shows the limit of the fallback to the scancode: an ASCII symbol that is no letter
// doesn't become the 'M' of its place.
TEST(MessageTranslation, KeyWithoutVirtualKeyGivesNothing) {
  const struct {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode sym;
  } cases[] = {
      {"play", SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY},
      // An ASCII symbol at a letter's place (AZERTY's M key prints ',').
      {"AZERTY comma", SDL_SCANCODE_M, ','},
      // The main row's minus and plus are not the keypad's, wherever the
      // layout puts them: the key codes have none for them.
      {"US minus", SDL_SCANCODE_MINUS, SDLK_MINUS},
      {"US equals", SDL_SCANCODE_EQUALS, SDLK_EQUALS},
      {"Nordic plus", SDL_SCANCODE_MINUS, SDLK_PLUS},
      {"Nordic minus", SDL_SCANCODE_SLASH, SDLK_MINUS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SdlMessages messages;
    Message out[SdlMessages::MAX_MESSAGES];
    EXPECT_EQ(messages.translate(keyEvent(SDL_KEYDOWN, c.scancode, c.sym), out), 0);
    EXPECT_EQ(messages.translate(keyEvent(SDL_KEYUP, c.scancode, c.sym), out), 0);
  }
}

// A press is a system key when Alt is held without Ctrl. Either Ctrl cancels that: AltGr+Q arrives
// as right Alt plus left Ctrl and must stay an ordinary WM_KEYDOWN, or typing with AltGr would
// look like a menu command. The Alt key itself counts as a system key even with no modifier
// reported. Releases are WM_KEYUP in every case, also with Alt held.
TEST(MessageTranslation, AltMakesSystemKeysButReleasesStayKeyUps) {
  struct Case {
    const char* what;
    Uint32 type;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    // The modifiers SDL reports with the event, not a state gathered from earlier key events.
    Uint16 mod;
    uint32_t message;
    int vk;
  };
  const Case cases[] = {
      {"Alt+Enter", SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, WM_SYSKEYDOWN,
       VK_RETURN},
      {"Alt+F4", SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4, KMOD_RALT, WM_SYSKEYDOWN, VK_F4},
      {"Alt+A", SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LALT, WM_SYSKEYDOWN, 'A'},
      {"Alt itself", SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE, WM_SYSKEYDOWN, VK_MENU},
      {"A released with Alt held", SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_LALT, WM_KEYUP, 'A'},
      {"Alt released", SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE, WM_KEYUP, VK_MENU},
      {"F4 without Alt", SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4, KMOD_LCTRL, WM_KEYDOWN, VK_F4},
      {"AltGr+Q", SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q, KMOD_RALT | KMOD_LCTRL, WM_KEYDOWN, 'Q'},
      {"Ctrl+Alt+Enter", SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT | KMOD_RCTRL,
       WM_KEYDOWN, VK_RETURN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SdlMessages messages;
    Message out[SdlMessages::MAX_MESSAGES];
    ASSERT_EQ(messages.translate(keyEvent(c.type, c.scancode, c.sym, c.mod), out), 1);
    EXPECT_EQ(out[0].message, c.message);
    EXPECT_EQ(static_cast<int>(out[0].wParam), c.vk);
  }
}

// The low 16 bits of lParam hold the repeat count, bit 30 says that the key was already down and
// bit 31 that it is being released. A first press has neither bit, an automatic repeat has bit 30
// and a release has both.
TEST(MessageTranslation, KeyLParamMarksRepeatsAndReleases) {
  SdlMessages messages;
  Message out[SdlMessages::MAX_MESSAGES];
  const uint32_t previous = 1u << 30, released = 1u << 31;
  messages.translate(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a), out);
  // Copied out at once, since the next translate call overwrites out[0]. The cast keeps the low 32
  // bits, so sign extension of lParam doesn't matter.
  uint32_t first = static_cast<uint32_t>(out[0].lParam);
  messages.translate(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 1), out);
  uint32_t repeat = static_cast<uint32_t>(out[0].lParam);
  EXPECT_EQ(out[0].message, WM_KEYDOWN);
  messages.translate(keyEvent(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a), out);
  uint32_t up = static_cast<uint32_t>(out[0].lParam);
  // The count is 1 for a single press.
  EXPECT_EQ(first & 0xFFFF, 1u);
  EXPECT_EQ(first & (previous | released), 0u);
  EXPECT_EQ(repeat & (previous | released), previous);
  EXPECT_EQ(up & (previous | released), previous | released);
}

// The delta is notches times 120, so half a notch gives 60, and a flipped direction changes the
// sign. It must fit a signed 16-bit word: 1000 notches would be 120000 and is held at 32767, and
// -1000 notches at -32768. No movement and NaN give no message at all.
TEST(MessageTranslation, WheelGivesDeltasOf120PerNotch) {
  struct Case {
    float notches;
    Uint32 direction;
    int delta; // 0: no message
  };
  const Case cases[] = {
      {2.0f, SDL_MOUSEWHEEL_NORMAL, 240},      {-1.0f, SDL_MOUSEWHEEL_NORMAL, -120},
      {0.5f, SDL_MOUSEWHEEL_NORMAL, 60},       {1.0f, SDL_MOUSEWHEEL_FLIPPED, -120},
      {0.0f, SDL_MOUSEWHEEL_NORMAL, 0},        {1000.0f, SDL_MOUSEWHEEL_NORMAL, 32767},
      {-1000.0f, SDL_MOUSEWHEEL_NORMAL, -32768}, {NAN, SDL_MOUSEWHEEL_NORMAL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notches);
    SdlMessages messages;
    Message out[SdlMessages::MAX_MESSAGES];
    int n = messages.translate(wheelEvent(c.notches, c.direction), out);
    if (c.delta == 0) {
      EXPECT_EQ(n, 0);
      continue;
    }
    ASSERT_EQ(n, 1);
    EXPECT_EQ(out[0].message, WM_MOUSEWHEEL);
    // The delta travels in the high word of wParam and has to be read as signed, or -120 would
    // come out as 65416.
    EXPECT_EQ(signedHiWord(out[0].wParam), c.delta);
  }
}

// One translator serves the whole test because the held buttons carry over from event to event.
TEST(MessageTranslation, MouseMovesAndButtons) {
  SdlMessages messages;
  Message out[SdlMessages::MAX_MESSAGES];

  SDL_Event move;
  std::memset(&move, 0, sizeof move);
  move.type = SDL_MOUSEMOTION;
  move.motion.x = -5; // dragged left of the client area
  move.motion.y = 300;
  // The motion event itself says that the left button is down. The button cases below start from
  // this state, without a press of the left button before them.
  move.motion.state = SDL_BUTTON_LMASK;
  // A single motion gives two messages, with the cursor message ahead of the move.
  ASSERT_EQ(messages.translate(move, out), 2);
  EXPECT_EQ(out[0].message, WM_SETCURSOR);
  EXPECT_EQ(loWord(static_cast<uintptr_t>(out[0].lParam)), HTCLIENT);
  EXPECT_EQ(out[1].message, WM_MOUSEMOVE);
  // Coordinates are signed 16-bit halves of lParam: -5 is stored as 65531 and must be read back
  // with the sign.
  EXPECT_EQ(signedLoWord(static_cast<uintptr_t>(out[1].lParam)), -5);
  EXPECT_EQ(signedHiWord(static_cast<uintptr_t>(out[1].lParam)), 300);
  EXPECT_EQ(out[1].wParam, static_cast<uintptr_t>(MK_LBUTTON));

  struct Case {
    Uint32 type;
    Uint8 button;
    uint32_t message;
    uintptr_t held; // MK_* after the event
  };
  // The order of the rows matters. Left is held from the motion; middle and right are added, then
  // left, middle and right are let go one by one until 0 remains, and the last row presses left
  // again. A press includes its own button in the held set and a release no longer does.
  const Case cases[] = {
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN, MK_LBUTTON | MK_MBUTTON},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, MK_LBUTTON | MK_MBUTTON | MK_RBUTTON},
      {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, WM_LBUTTONUP, MK_MBUTTON | MK_RBUTTON},
      {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, WM_MBUTTONUP, MK_RBUTTON},
      {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, WM_RBUTTONUP, 0},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, WM_LBUTTONDOWN, MK_LBUTTON},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ASSERT_EQ(messages.translate(buttonEvent(c.type, c.button, 7, 9), out), 1);
    EXPECT_EQ(out[0].message, c.message);
    EXPECT_EQ(out[0].wParam, c.held);
    EXPECT_EQ(out[0].lParam, makeLParam(7, 9));
  }
  // The extra side buttons have no message here and are dropped.
  EXPECT_EQ(messages.translate(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 0, 0), out), 0);
}

// A leave is reported only after trackMouseLeave has asked for it, and reporting it uses the
// request up. The receiver must ask again for each further leave, as with TrackMouseEvent on
// Windows.
TEST(MessageTranslation, MouseLeaveOnlyWhenTrackedAndOnce) {
  SdlMessages messages;
  Message out[SdlMessages::MAX_MESSAGES];
  EXPECT_EQ(messages.translate(windowEvent(SDL_WINDOWEVENT_LEAVE), out), 0);
  messages.trackMouseLeave();
  ASSERT_EQ(messages.translate(windowEvent(SDL_WINDOWEVENT_LEAVE), out), 1);
  EXPECT_EQ(out[0].message, WM_MOUSELEAVE);
  EXPECT_FALSE(messages.leaveArmed());
  EXPECT_EQ(messages.translate(windowEvent(SDL_WINDOWEVENT_LEAVE), out), 0);
}

TEST(MessageTranslation, WindowEvents) {
  struct Case {
    const char* what;
    SDL_Event event;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
  };
  // SDL_QUIT carries no window data, so it is built by hand instead of with windowEvent.
  SDL_Event quit;
  std::memset(&quit, 0, sizeof quit);
  quit.type = SDL_QUIT;
  // The rows run in order through one translator. The resize row comes first because restore and
  // maximise carry no size of their own and answer with the remembered 640 by 480. Minimising
  // reports 0 but must not overwrite that size, or the restore after it would report an empty
  // window. A quit request becomes WM_CLOSE just like the close button.
  const Case cases[] = {
      {"resize", windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480), WM_SIZE, SIZE_RESTORED,
       makeLParam(640, 480)},
      {"minimise", windowEvent(SDL_WINDOWEVENT_MINIMIZED), WM_SIZE, SIZE_MINIMIZED, 0},
      // Restoring reports the size the window had.
      {"restore", windowEvent(SDL_WINDOWEVENT_RESTORED), WM_SIZE, SIZE_RESTORED,
       makeLParam(640, 480)},
      {"maximise", windowEvent(SDL_WINDOWEVENT_MAXIMIZED), WM_SIZE, SIZE_MAXIMIZED,
       makeLParam(640, 480)},
      {"move", windowEvent(SDL_WINDOWEVENT_MOVED, -10, 20), WM_MOVE, 0, makeLParam(-10, 20)},
      {"focus", windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WM_ACTIVATE, WA_ACTIVE, 0},
      {"blur", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WM_ACTIVATE, WA_INACTIVE, 0},
      {"close", windowEvent(SDL_WINDOWEVENT_CLOSE), WM_CLOSE, 0, 0},
      {"exposed", windowEvent(SDL_WINDOWEVENT_EXPOSED), WM_PAINT, 0, 0},
      {"quit request", quit, WM_CLOSE, 0, 0},
  };
  // Declared outside the loop on purpose: a fresh translator for each row would have no size to
  // report on restore.
  SdlMessages messages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Message out[SdlMessages::MAX_MESSAGES];
    ASSERT_EQ(messages.translate(c.event, out), 1);
    EXPECT_EQ(out[0].message, c.message);
    EXPECT_EQ(out[0].wParam, c.wParam);
    EXPECT_EQ(out[0].lParam, c.lParam);
  }
  Message out[SdlMessages::MAX_MESSAGES];
  // Window events without a counterpart give no message.
  EXPECT_EQ(messages.translate(windowEvent(SDL_WINDOWEVENT_SHOWN), out), 0);
}
