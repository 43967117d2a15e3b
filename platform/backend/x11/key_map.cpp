#include "platform/backend/x11/internal/key_map.h"

#include "platform/host/virtual_keys.h"

namespace platform::x11 {

namespace {

struct KeyCode {
  unsigned long key;
  int virtualKey;
};

constexpr KeyCode kKeys[] = {
    {XK_Return, win::VK_RETURN},     {XK_KP_Enter, win::VK_RETURN},
    {XK_Escape, win::VK_ESCAPE},     {XK_Tab, win::VK_TAB},
    {XK_space, win::VK_SPACE},       {XK_BackSpace, win::VK_BACK},
    {XK_Delete, win::VK_DELETE},     {XK_Insert, win::VK_INSERT},
    {XK_Home, win::VK_HOME},         {XK_End, win::VK_END},
    {XK_Prior, win::VK_PRIOR},       {XK_Next, win::VK_NEXT},
    {XK_Left, win::VK_LEFT},         {XK_Up, win::VK_UP},
    {XK_Right, win::VK_RIGHT},       {XK_Down, win::VK_DOWN},
    {XK_Shift_L, win::VK_SHIFT},     {XK_Shift_R, win::VK_SHIFT},
    {XK_Control_L, win::VK_CONTROL}, {XK_Control_R, win::VK_CONTROL},
    {XK_Alt_L, win::VK_MENU},        {XK_Alt_R, win::VK_MENU},
    {XK_semicolon, win::VK_OEM_1},   {XK_equal, win::VK_OEM_PLUS},
    {XK_comma, win::VK_OEM_COMMA},   {XK_minus, win::VK_OEM_MINUS},
    {XK_period, win::VK_OEM_PERIOD}, {XK_slash, win::VK_OEM_2},
    {XK_grave, win::VK_OEM_3},       {XK_bracketleft, win::VK_OEM_4},
    {XK_backslash, win::VK_OEM_5},   {XK_bracketright, win::VK_OEM_6},
    {XK_apostrophe, win::VK_OEM_7},
};

constexpr unsigned long kFunctionKeys[] = {XK_F1, XK_F2, XK_F3, XK_F4,  XK_F5,  XK_F6,
                                           XK_F7, XK_F8, XK_F9, XK_F10, XK_F11, XK_F12};

// Which modifier pair a key belongs to (0 Shift, 1 Ctrl, 2 Alt) and its side bit; -1 for none.
int PairOf(unsigned long key, std::uint8_t* side) {
  switch (key) {
    case XK_Shift_L:
    case XK_Control_L:
    case XK_Alt_L:
      *side = 1;
      break;
    case XK_Shift_R:
    case XK_Control_R:
    case XK_Alt_R:
      *side = 2;
      break;
    default:
      return -1;
  }
  switch (key) {
    case XK_Shift_L:
    case XK_Shift_R:
      return 0;
    case XK_Control_L:
    case XK_Control_R:
      return 1;
    default:
      return 2;
  }
}

}  // namespace

int VirtualKeyOf(unsigned long key) {
  if (key >= XK_a && key <= XK_z) return 'A' + (key - XK_a);
  if (key >= XK_0 && key <= XK_9) return '0' + (key - XK_0);
  for (int i = 0; i < 12; ++i) {
    if (kFunctionKeys[i] == key) return win::VK_F1 + i;
  }
  for (const KeyCode& k : kKeys) {
    if (k.key == key) return k.virtualKey;
  }
  return 0;
}

std::optional<KeyStroke> KeyboardTranslator::Translate(unsigned long key, Press press) {
  int virtualKey = VirtualKeyOf(key);
  if (virtualKey == 0) return std::nullopt;
  std::uint8_t side = 0;
  if (int pair = PairOf(key, &side); pair >= 0) {
    std::uint8_t& down = sidesDown_[pair];
    if (press == Press::Down) {
      down |= side;
    } else {
      down &= static_cast<std::uint8_t>(~side);
      if (down) return std::nullopt;
    }
  }
  return KeyStroke{virtualKey, press};
}

}  // namespace platform::x11
