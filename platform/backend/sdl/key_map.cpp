/*
 * Maps an SDL key code by arithmetic for letters and digits, then by searching the function keys
 * and a table. The translator runs this stateless lookup first, so a key without a code never
 * touches the modifier state. Key events must come in their real order, since a modifier's release
 * is judged by the presses before it.
 */
#include "platform/backend/sdl/internal/key_map.h"

#include "platform/host/virtual_keys.h"

namespace platform::sdl {

namespace {

struct KeyCode {
  SDL_Keycode key;
  int virtualKey;
};

constexpr KeyCode kKeys[] = {
    {SDLK_RETURN, win::VK_RETURN},     {SDLK_KP_ENTER, win::VK_RETURN},
    {SDLK_ESCAPE, win::VK_ESCAPE},     {SDLK_TAB, win::VK_TAB},
    {SDLK_SPACE, win::VK_SPACE},       {SDLK_BACKSPACE, win::VK_BACK},
    {SDLK_DELETE, win::VK_DELETE},     {SDLK_INSERT, win::VK_INSERT},
    {SDLK_HOME, win::VK_HOME},         {SDLK_END, win::VK_END},
    {SDLK_PAGEUP, win::VK_PRIOR},      {SDLK_PAGEDOWN, win::VK_NEXT},
    {SDLK_LEFT, win::VK_LEFT},         {SDLK_UP, win::VK_UP},
    {SDLK_RIGHT, win::VK_RIGHT},       {SDLK_DOWN, win::VK_DOWN},
    {SDLK_LSHIFT, win::VK_SHIFT},      {SDLK_RSHIFT, win::VK_SHIFT},
    {SDLK_LCTRL, win::VK_CONTROL},     {SDLK_RCTRL, win::VK_CONTROL},
    {SDLK_LALT, win::VK_MENU},         {SDLK_RALT, win::VK_MENU},
    {SDLK_SEMICOLON, win::VK_OEM_1},   {SDLK_EQUALS, win::VK_OEM_PLUS},
    {SDLK_COMMA, win::VK_OEM_COMMA},   {SDLK_MINUS, win::VK_OEM_MINUS},
    {SDLK_PERIOD, win::VK_OEM_PERIOD}, {SDLK_SLASH, win::VK_OEM_2},
    {SDLK_BACKQUOTE, win::VK_OEM_3},   {SDLK_LEFTBRACKET, win::VK_OEM_4},
    {SDLK_BACKSLASH, win::VK_OEM_5},   {SDLK_RIGHTBRACKET, win::VK_OEM_6},
    {SDLK_QUOTE, win::VK_OEM_7},
};

// The order matters: the index is added to VK_F1, so SDLK_F5 at index 4 gives VK_F1 + 4.
constexpr SDL_Keycode kFunctionKeys[] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,  SDLK_F5,  SDLK_F6,
                                         SDLK_F7, SDLK_F8, SDLK_F9, SDLK_F10, SDLK_F11, SDLK_F12};

// Which modifier pair a key belongs to (0 Shift, 1 Ctrl, 2 Alt) and its side bit; -1 for none.
int PairOf(SDL_Keycode key, std::uint8_t* side) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_LCTRL:
    case SDLK_LALT:
      *side = 1;
      break;
    case SDLK_RSHIFT:
    case SDLK_RCTRL:
    case SDLK_RALT:
      *side = 2;
      break;
    default:
      return -1;
  }
  // Only the six modifier keys get this far, so the default here means either Alt key.
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return 0;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return 1;
    default:
      return 2;
  }
}

}  // namespace

int VirtualKeyOf(SDL_Keycode key) {
  // SDL names letter and digit keys by their unshifted character.
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  for (int i = 0; i < 12; ++i) {
    if (kFunctionKeys[i] == key) return win::VK_F1 + i;
  }
  for (const KeyCode& k : kKeys) {
    if (k.key == key) return k.virtualKey;
  }
  return 0;
}

std::optional<KeyPress> KeyboardTranslator::Translate(SDL_Keycode key, Press press) {
  int virtualKey = VirtualKeyOf(key);
  if (virtualKey == 0) return std::nullopt;
  std::uint8_t side = 0;
  if (int pair = PairOf(key, &side); pair >= 0) {
    std::uint8_t& down = sidesDown_[pair];
    // A repeated key-down sets a bit already set and is still passed on, as is the press of the
    // pair's second key.
    if (press == Press::Down) {
      down |= side;
    } else {
      down &= static_cast<std::uint8_t>(~side);
      // With both Shifts down the bits are 3: releasing the left leaves 2 and reports nothing,
      // releasing the right leaves 0 and the release goes out.
      if (down) return std::nullopt;
    }
  }
  return KeyPress{virtualKey, press};
}

}  // namespace platform::sdl
