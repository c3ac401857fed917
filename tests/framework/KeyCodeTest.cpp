// The engine key codes: names and the virtual keys they come from.
#include "framework/KeyCode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace framework;

TEST(KeyCode, RunsOfKeysFollowTheirPattern) {
  // The codes of a run must be consecutive, as callers may count up from the first: KEY_A + 25 is
  // Z. Letters have their capital's character code as virtual key.
  for (int i = 0; i < 26; ++i) {
    std::string letter(1, static_cast<char>('A' + i));
    EXPECT_EQ(keyName(KEY_A + i), letter);
    EXPECT_EQ(keyVirtualKey(KEY_A + i), 'A' + i);
  }
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(keyName(KEY_F1 + i), "F" + std::to_string(i + 1));
    // The function keys run from 112 for F1 to 123 for F12.
    EXPECT_EQ(keyVirtualKey(KEY_F1 + i), 112 + i);
  }
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(keyName(KEY_0 + i), std::to_string(i));
    EXPECT_EQ(keyVirtualKey(KEY_0 + i), 96 + i); // the keypad digit
  }
}

TEST(KeyCode, NamedKeys) {
  struct Case {
    // Written as plain numbers on purpose of the check: a constant that moves in the enumeration
    // would move along with its own name and go unnoticed. A virtual key of 0 means that no
    // keyboard key gives this code.
    int code;
    const char* name;
    int vk;
  };
  const Case cases[] = {
      {0, "NONE", 0},          {27, "PAGEDOWN", 34}, {28, "PAGEUP", 33},  {29, "HOME", 36},
      {30, "END", 35},         {31, "INSERT", 45},   {32, "DELETE", 46},  {33, "RETURN", 13},
      {34, "SHIFT", 16},       {35, "CONTROL", 17},  {36, "TAB", 9},      {37, "SPACE", 32},
      {38, "BACKSPACE", 8},    {39, "PAUSE", 19},    {40, "ESCAPE", 27},  {53, "LEFT", 37},
      {54, "RIGHT", 39},       {55, "UP", 38},       {56, "DOWN", 40},    {57, "LBUTTON", 0},
      {58, "MBUTTON", 0},      {59, "RBUTTON", 0},   {70, "MULTIPLY", 106}, {71, "ADD", 107},
      {72, "SUBTRACT", 109},   {73, "DIVIDE", 111},  {74, "LEFTSOFT", 0}, {75, "RIGHTSOFT", 0},
      {76, "MIDDLE", 0},       {77, "ASTERISK", 0},  {78, "HASH", 0},     {79, "CLEAR", 0},
      {80, "EDIT", 0},         {81, "SEND", 0},      {82, "VOLUME_UP", 0}, {83, "VOLUME_DOWN", 0},
      {84, "KEY_GAMING_A", 0}, {85, "KEY_GAMING_B", 0}, {86, "KEY_BACK", 0}, {87, "KEY_MENU", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_STREQ(keyName(c.code), c.name);
    EXPECT_EQ(keyVirtualKey(c.code), c.vk);
  }
  // Ties the constants to the numbers in the table, at places spread over its range.
  EXPECT_EQ(KEY_PAGEDOWN, 27);
  EXPECT_EQ(KEY_RBUTTON, 59);
  EXPECT_EQ(KEY_DIVIDE, 73);
  EXPECT_EQ(KEY_MENU, 87);
}

TEST(KeyCode, NamesAndKeysAreUniqueAndOutOfRangeIsNothing) {
  std::set<std::string> names;
  std::set<int> keys;
  int withKey = 0;
  for (int code = 0; code < KEY_COUNT; ++code) {
    // Must stop the test, because building a std::string from a null pointer is undefined.
    ASSERT_NE(keyName(code), nullptr);
    names.insert(keyName(code));
    // Many codes share 0, so it is left out of the set. For the others, two codes with the same
    // key would make the set smaller than the count.
    if (keyVirtualKey(code) != 0) {
      keys.insert(keyVirtualKey(code));
      ++withKey;
    }
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(KEY_COUNT));
  EXPECT_EQ(keys.size(), static_cast<size_t>(withKey));
  // 26 letters, 12 function keys, 10 digits and the 22 entries of the table above that have a
  // virtual key.
  EXPECT_EQ(withKey, 70);
  // Just below the range, just past it, and far outside.
  for (int code : {-1, static_cast<int>(KEY_COUNT), 1000}) {
    EXPECT_EQ(keyName(code), nullptr);
    EXPECT_EQ(keyVirtualKey(code), 0);
  }
}
