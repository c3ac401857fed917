// Windows virtual keys to engine key codes, and the held-key bookkeeping.
#include "ShellTestKit.h"

#include "framework/KeyCode.h"
#include "framework/win32/WindowProc.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

using namespace framework;
using namespace platform;

namespace {

TEST(KeyTranslation, VirtualKeysGiveTheirCodes) {
  struct Case {
    int virtualKey;
    int code;
  };
  // Digits of the main row and of the keypad share one code. VK_MENU gives none although a
  // KEY_MENU exists. 0x10041 has the value of 'A' in its lower 16 bits and must not be cut down to
  // it.
  const Case cases[] = {
      {'A', KEY_A},           {'Z', KEY_Z},           {'0', KEY_0},
      {'5', KEY_5},           {'9', KEY_9},           {VK_NUMPAD0, KEY_0},
      {VK_NUMPAD5, KEY_5},    {VK_NUMPAD9, KEY_9},    {VK_NEXT, KEY_PAGEDOWN},
      {VK_PRIOR, KEY_PAGEUP}, {VK_RETURN, KEY_RETURN}, {VK_SHIFT, KEY_SHIFT},
      {VK_CONTROL, KEY_CONTROL}, {VK_BACK, KEY_BACKSPACE}, {VK_ESCAPE, KEY_ESCAPE},
      {VK_F1, KEY_F1},        {VK_F12, KEY_F12},      {VK_LEFT, KEY_LEFT},
      {VK_DOWN, KEY_DOWN},    {VK_MULTIPLY, KEY_MULTIPLY}, {VK_SUBTRACT, KEY_SUBTRACT},
      {VK_DIVIDE, KEY_DIVIDE},
      // Keys the engine has no code for.
      {VK_MENU, KEY_NONE},    {VK_CAPITAL, KEY_NONE}, {VK_DECIMAL, KEY_NONE},
      {VK_NUMLOCK, KEY_NONE}, {VK_SNAPSHOT, KEY_NONE}, {0, KEY_NONE},
      {-1, KEY_NONE},         {255, KEY_NONE},        {0x10041, KEY_NONE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.code, translateKey(c.virtualKey)) << "virtual key " << c.virtualKey;
}

TEST(KeyTranslation, EveryKeyboardCodeComesBackFromItsVirtualKey) {
  // Starts at 1 because code 0 is no key; codes without a virtual key are skipped. The way back is
  // not unique: '5' also gives KEY_5, but keyVirtualKey names only the keypad key.
  for (int code = 1; code < KEY_COUNT; ++code) {
    int vk = keyVirtualKey(code);
    if (vk != 0) {
      EXPECT_EQ(code, translateKey(vk)) << keyName(code);
    }
  }
}

TEST(KeyTranslation, HeldStateReportsOnlyChanges) {
  shelltest::ShellKit kit;
  shelltest::RecordingApp& app = kit.makeApp();

  // The app's keys array is what decides: a call is passed on only if it changes the stored state.
  // Five calls therefore give two events, and 65 is the value of KEY_5.
  setKeyState(true, &app, KEY_5);
  setKeyState(true, &app, KEY_5); // auto-repeat
  setKeyState(false, &app, KEY_5);
  setKeyState(false, &app, KEY_5); // released again
  setKeyState(false, &app, KEY_A); // never pressed
  EXPECT_EQ((std::vector<std::string>{"keyDown 65", "keyUp 65"}), app.take());
  EXPECT_FALSE(app.keys[KEY_5]);

  setKeyState(true, &app, KEY_A);
  EXPECT_TRUE(app.keys[KEY_A]);
  // Without an app there is nobody to tell, and -1 and KEY_COUNT lie just outside the keys array,
  // so all three calls must do nothing.
  setKeyState(true, nullptr, KEY_B);
  setKeyState(true, &app, -1);
  setKeyState(true, &app, KEY_COUNT);
  // The earlier take() emptied the list, so only the press of KEY_A, code 1, is left.
  EXPECT_EQ((std::vector<std::string>{"keyDown 1"}), app.take());
}

} // namespace
