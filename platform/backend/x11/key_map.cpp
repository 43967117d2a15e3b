/*
 * Turns X keysyms into the virtual key codes of the host layer. VirtualKeyOf is a plain lookup
 * without state, while KeyboardTranslator::Translate builds on it and remembers which sides of
 * Shift, Ctrl and Alt are held. That memory lets the two keys of a pair act as one key, so presses
 * and releases must both pass through the same translator.
 */
#include "platform/backend/x11/internal/key_map.h"

#include <X11/keysym.h>

#include "platform/host/virtual_keys.h"

namespace platform::x11 {

namespace {

struct KeyCode {
  KeySym key;
  int virtualKey;
};

constexpr KeyCode kKeys[] = {
    {XK_Return, win::VK_RETURN},
    {XK_KP_Enter, win::VK_RETURN},
    {XK_Escape, win::VK_ESCAPE},
    {XK_Tab, win::VK_TAB},
    {XK_space, win::VK_SPACE},
    {XK_BackSpace, win::VK_BACK},
    {XK_Delete, win::VK_DELETE},
    {XK_Insert, win::VK_INSERT},
    {XK_Home, win::VK_HOME},
    {XK_End, win::VK_END},
    {XK_Prior, win::VK_PRIOR},
    {XK_Next, win::VK_NEXT},
    {XK_Left, win::VK_LEFT},
    {XK_Up, win::VK_UP},
    {XK_Right, win::VK_RIGHT},
    {XK_Down, win::VK_DOWN},
    {XK_KP_Delete, win::VK_DELETE},
    {XK_KP_Insert, win::VK_INSERT},
    {XK_KP_Home, win::VK_HOME},
    {XK_KP_End, win::VK_END},
    {XK_KP_Prior, win::VK_PRIOR},
    {XK_KP_Next, win::VK_NEXT},
    {XK_KP_Left, win::VK_LEFT},
    {XK_KP_Up, win::VK_UP},
    {XK_KP_Right, win::VK_RIGHT},
    {XK_KP_Down, win::VK_DOWN},
    {XK_Shift_L, win::VK_SHIFT},
    {XK_Shift_R, win::VK_SHIFT},
    {XK_Control_L, win::VK_CONTROL},
    {XK_Control_R, win::VK_CONTROL},
    {XK_Alt_L, win::VK_MENU},
    {XK_Alt_R, win::VK_MENU},
    {XK_ISO_Level3_Shift, win::VK_MENU},
    {XK_semicolon, win::VK_OEM_1},
    {XK_equal, win::VK_OEM_PLUS},
    {XK_comma, win::VK_OEM_COMMA},
    {XK_minus, win::VK_OEM_MINUS},
    {XK_period, win::VK_OEM_PERIOD},
    {XK_slash, win::VK_OEM_2},
    {XK_grave, win::VK_OEM_3},
    {XK_bracketleft, win::VK_OEM_4},
    {XK_backslash, win::VK_OEM_5},
    {XK_bracketright, win::VK_OEM_6},
    {XK_apostrophe, win::VK_OEM_7},
};

// The keys of the modifier pairs: the pair (0 Shift, 1 Ctrl, 2 Alt) and the key's side bit.
struct Modifier {
  KeySym key;
  int pair;
  std::uint8_t side;
};

// Each key here also needs its row in kKeys, since Translate gives up on a key without a virtual
// key before it looks here. XK_Alt_R and XK_ISO_Level3_Shift share a bit and so count as one side.
constexpr Modifier kModifiers[] = {
    {XK_Shift_L, 0, 1}, {XK_Shift_R, 0, 2}, {XK_Control_L, 1, 1},        {XK_Control_R, 1, 2},
    {XK_Alt_L, 2, 1},   {XK_Alt_R, 2, 2},   {XK_ISO_Level3_Shift, 2, 2},
};

const Modifier* ModifierOf(KeySym key) {
  for (const Modifier& m : kModifiers) {
    if (m.key == key) return &m;
  }
  return nullptr;
}

}  // namespace

int VirtualKeyOf(KeySym key) {
  // Only lower-case keysyms match, and they give the capital's code: XK_c becomes 'A' + 2, which
  // is 'C'.
  if (key >= XK_a && key <= XK_z) return 'A' + static_cast<int>(key - XK_a);
  if (key >= XK_0 && key <= XK_9) return '0' + static_cast<int>(key - XK_0);
  // X numbers the function keys in a row.
  if (key >= XK_F1 && key <= XK_F12) return win::VK_F1 + static_cast<int>(key - XK_F1);
  for (const KeyCode& k : kKeys) {
    if (k.key == key) return k.virtualKey;
  }
  return 0;
}

std::optional<KeyStroke> KeyboardTranslator::Translate(KeySym key, Press press) {
  int virtualKey = VirtualKeyOf(key);
  if (virtualKey == 0) return std::nullopt;
  if (const Modifier* modifier = ModifierOf(key)) {
    std::uint8_t& down = sidesDown_[modifier->pair];
    if (press == Press::Down) {
      down |= modifier->side;
    } else {
      down &= static_cast<std::uint8_t>(~modifier->side);
      // The pair is released only with its last side: with both Shifts held the bits are 3,
      // letting go of the left leaves 2 and reports nothing, and letting go of the right leaves 0
      // and reports the release.
      if (down) return std::nullopt;
    }
  }
  return KeyStroke{virtualKey, press};
}

}  // namespace platform::x11
