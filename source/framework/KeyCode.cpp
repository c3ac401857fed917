/*
 * Maps key codes to names and Windows virtual-key values through one table indexed by the code.
 * Both lookups check the range first, so any int may be passed.
 */
#include "framework/KeyCode.h"

#include "platform/VirtualKeys.h"

namespace framework {

using namespace platform;

namespace {

struct Key {
  const char* name;
  int virtualKey;
};

// Row i describes key code i, so rows must keep the order of the key constants. A code without a
// row would get a null name and the value 0. 0 also marks keys that no virtual key reaches, such
// as the mouse buttons, which windowProc sets from button messages. The digits list the numeric
// pad; translateKey handles the main row itself.
const Key kKeys[KEY_COUNT] = {
    {"NONE", 0},
    {"A", 'A'},
    {"B", 'B'},
    {"C", 'C'},
    {"D", 'D'},
    {"E", 'E'},
    {"F", 'F'},
    {"G", 'G'},
    {"H", 'H'},
    {"I", 'I'},
    {"J", 'J'},
    {"K", 'K'},
    {"L", 'L'},
    {"M", 'M'},
    {"N", 'N'},
    {"O", 'O'},
    {"P", 'P'},
    {"Q", 'Q'},
    {"R", 'R'},
    {"S", 'S'},
    {"T", 'T'},
    {"U", 'U'},
    {"V", 'V'},
    {"W", 'W'},
    {"X", 'X'},
    {"Y", 'Y'},
    {"Z", 'Z'},
    {"PAGEDOWN", VK_NEXT},
    {"PAGEUP", VK_PRIOR},
    {"HOME", VK_HOME},
    {"END", VK_END},
    {"INSERT", VK_INSERT},
    {"DELETE", VK_DELETE},
    {"RETURN", VK_RETURN},
    {"SHIFT", VK_SHIFT},
    {"CONTROL", VK_CONTROL},
    {"TAB", VK_TAB},
    {"SPACE", VK_SPACE},
    {"BACKSPACE", VK_BACK},
    {"PAUSE", VK_PAUSE},
    {"ESCAPE", VK_ESCAPE},
    {"F1", VK_F1},
    {"F2", VK_F2},
    {"F3", VK_F3},
    {"F4", VK_F4},
    {"F5", VK_F5},
    {"F6", VK_F6},
    {"F7", VK_F7},
    {"F8", VK_F8},
    {"F9", VK_F9},
    {"F10", VK_F10},
    {"F11", VK_F11},
    {"F12", VK_F12},
    {"LEFT", VK_LEFT},
    {"RIGHT", VK_RIGHT},
    {"UP", VK_UP},
    {"DOWN", VK_DOWN},
    {"LBUTTON", 0},
    {"MBUTTON", 0},
    {"RBUTTON", 0},
    {"0", VK_NUMPAD0},
    {"1", VK_NUMPAD1},
    {"2", VK_NUMPAD2},
    {"3", VK_NUMPAD3},
    {"4", VK_NUMPAD4},
    {"5", VK_NUMPAD5},
    {"6", VK_NUMPAD6},
    {"7", VK_NUMPAD7},
    {"8", VK_NUMPAD8},
    {"9", VK_NUMPAD9},
    {"MULTIPLY", VK_MULTIPLY},
    {"ADD", VK_ADD},
    {"SUBTRACT", VK_SUBTRACT},
    {"DIVIDE", VK_DIVIDE},
    {"LEFTSOFT", 0},
    {"RIGHTSOFT", 0},
    {"MIDDLE", 0},
    {"ASTERISK", 0},
    {"HASH", 0},
    {"CLEAR", 0},
    {"EDIT", 0},
    {"SEND", 0},
    {"VOLUME_UP", 0},
    {"VOLUME_DOWN", 0},
    {"KEY_GAMING_A", 0},
    {"KEY_GAMING_B", 0},
    {"KEY_BACK", 0},
    {"KEY_MENU", 0},
};

} // namespace

const char* keyName(int code) { return code >= 0 && code < KEY_COUNT ? kKeys[code].name : nullptr; }

// 0 stands both for a code out of range and for a key without a virtual key.
int keyVirtualKey(int code) { return code >= 0 && code < KEY_COUNT ? kKeys[code].virtualKey : 0; }

} // namespace framework
