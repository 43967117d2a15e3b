/*
 * Checks how SDL key events become Windows virtual keys. A table first tests the plain mapping
 * from key code to virtual key, which needs no state. Sequences of presses and releases then go
 * through a KeyboardTranslator, whose answer can depend on the keys still held from earlier steps,
 * so the order of the steps matters.
 */
#include "platform/backend/sdl/internal/key_map.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include "platform/host/virtual_keys.h"

namespace {

using platform::Press;
using platform::sdl::KeyboardTranslator;
using platform::sdl::KeyPress;
using platform::sdl::VirtualKeyOf;

// A letter's virtual key is its capital: SDLK_a is the character 'a', 97, and must become 'A', 65.
// Left and right modifiers share one virtual key, as do the two Enter keys, and 0 stands for a key
// without one.
TEST(KeyMap, SdlKeysHaveTheVirtualKeysOfAUsKeyboard) {
  struct Case {
    SDL_Keycode key;
    int virtualKey;
  };
  const Case cases[] = {
      {SDLK_a, 'A'},
      {SDLK_m, 'M'},
      {SDLK_z, 'Z'},
      {SDLK_0, '0'},
      {SDLK_5, '5'},
      {SDLK_9, '9'},
      {SDLK_F1, win::VK_F1},
      {SDLK_F4, win::VK_F4},
      {SDLK_F10, win::VK_F10},
      {SDLK_F12, win::VK_F12},
      {SDLK_RETURN, win::VK_RETURN},
      {SDLK_KP_ENTER, win::VK_RETURN},
      {SDLK_ESCAPE, win::VK_ESCAPE},
      {SDLK_TAB, win::VK_TAB},
      {SDLK_SPACE, win::VK_SPACE},
      {SDLK_BACKSPACE, win::VK_BACK},
      {SDLK_DELETE, win::VK_DELETE},
      {SDLK_INSERT, win::VK_INSERT},
      {SDLK_HOME, win::VK_HOME},
      {SDLK_END, win::VK_END},
      {SDLK_PAGEUP, win::VK_PRIOR},
      {SDLK_PAGEDOWN, win::VK_NEXT},
      {SDLK_LEFT, win::VK_LEFT},
      {SDLK_UP, win::VK_UP},
      {SDLK_RIGHT, win::VK_RIGHT},
      {SDLK_DOWN, win::VK_DOWN},
      {SDLK_LSHIFT, win::VK_SHIFT},
      {SDLK_RSHIFT, win::VK_SHIFT},
      {SDLK_LCTRL, win::VK_CONTROL},
      {SDLK_RCTRL, win::VK_CONTROL},
      {SDLK_LALT, win::VK_MENU},
      {SDLK_RALT, win::VK_MENU},
      {SDLK_SEMICOLON, win::VK_OEM_1},
      {SDLK_EQUALS, win::VK_OEM_PLUS},
      {SDLK_COMMA, win::VK_OEM_COMMA},
      {SDLK_MINUS, win::VK_OEM_MINUS},
      {SDLK_PERIOD, win::VK_OEM_PERIOD},
      {SDLK_SLASH, win::VK_OEM_2},
      {SDLK_BACKQUOTE, win::VK_OEM_3},
      {SDLK_LEFTBRACKET, win::VK_OEM_4},
      {SDLK_BACKSLASH, win::VK_OEM_5},
      {SDLK_RIGHTBRACKET, win::VK_OEM_6},
      {SDLK_QUOTE, win::VK_OEM_7},
      // Keys the program has no use for.
      {SDLK_UNKNOWN, 0},
      {SDLK_CAPSLOCK, 0},
      {SDLK_F13, 0},
      {SDLK_KP_5, 0},
      {SDLK_LGUI, 0},
      {SDLK_VOLUMEUP, 0},
  };
  for (const Case& c : cases) {
    // EXPECT lets the rest of the table run after a mismatch, and the key's name in the message
    // tells which row failed.
    EXPECT_EQ(VirtualKeyOf(c.key), c.virtualKey) << SDL_GetKeyName(c.key);
  }
}

TEST(KeyMap, BothKeysOfAModifierPairHoldItsVirtualKeyDown) {
  struct Step {
    SDL_Keycode key;
    Press press;
    // No value means that the event must not be passed on to the program.
    std::optional<KeyPress> expected;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const KeyPress shiftDown{win::VK_SHIFT, Press::Down}, shiftUp{win::VK_SHIFT, Press::Up};
  const KeyPress ctrlDown{win::VK_CONTROL, Press::Down}, ctrlUp{win::VK_CONTROL, Press::Up};
  const KeyPress altDown{win::VK_MENU, Press::Down}, altUp{win::VK_MENU, Press::Up};
  // In the case with both shift keys, the two presses each report Shift down. Letting go of the
  // left one reports nothing because the right one is still held, and the last release reports
  // Shift up. Without this the program would see Shift released while a finger is still on it.
  const Case cases[] = {
      {"one shift key", {{SDLK_LSHIFT, Press::Down, shiftDown}, {SDLK_LSHIFT, Press::Up, shiftUp}}},
      {"both shift keys, the first let go first",
       {{SDLK_LSHIFT, Press::Down, shiftDown},
        {SDLK_RSHIFT, Press::Down, shiftDown},
        {SDLK_LSHIFT, Press::Up, std::nullopt},
        {SDLK_RSHIFT, Press::Up, shiftUp}}},
      {"pairs are apart",
       {{SDLK_RCTRL, Press::Down, ctrlDown},
        {SDLK_LALT, Press::Down, altDown},
        {SDLK_RCTRL, Press::Up, ctrlUp},
        {SDLK_LALT, Press::Up, altUp}}},
      {"a key held down repeats its key-down",
       {{SDLK_a, Press::Down, KeyPress{'A', Press::Down}},
        {SDLK_a, Press::Down, KeyPress{'A', Press::Down}},
        {SDLK_a, Press::Up, KeyPress{'A', Press::Up}}}},
      {"a release whose press came before the program had the keyboard",
       {{SDLK_RALT, Press::Up, altUp}}},
      {"unknown keys are left out", {{SDLK_CAPSLOCK, Press::Down, std::nullopt}}},
  };
  for (const Case& c : cases) {
    // A new translator for each case keeps keys held at the end of one from changing the next.
    KeyboardTranslator keys;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      std::optional<KeyPress> got = keys.Translate(s.key, s.press);
      // Whether there is an answer is checked first; the fields are compared only when both sides
      // have a value, since an empty optional must not be dereferenced.
      EXPECT_EQ(got.has_value(), s.expected.has_value()) << c.name << ", step " << i;
      if (got && s.expected) {
        EXPECT_EQ(got->virtualKey, s.expected->virtualKey) << c.name << ", step " << i;
        EXPECT_EQ(got->press, s.expected->press) << c.name << ", step " << i;
      }
    }
  }
}

}  // namespace
