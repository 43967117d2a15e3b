/*
 * Checks how X keys become Windows virtual keys in two stages. VirtualKeyOf looks up a single
 * keysym and remembers nothing. KeyboardTranslator adds the memory of which keys are held, so that
 * two physical keys can act as one virtual key. Its answer to a step depends on the steps before,
 * so each scenario runs in order on a translator of its own.
 */
#include "platform/backend/x11/internal/key_map.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/virtual_keys.h"

namespace {

using platform::Press;
using platform::x11::KeyboardTranslator;
using platform::x11::KeyStroke;
using platform::x11::KeySym;
using platform::x11::VirtualKeyOf;

// Several keysyms may share a virtual key, as Return and the keypad's Enter do, but a keysym has
// at most one; 0 stands for none. Letters are looked up by their lower-case keysym and give the
// upper-case code, so XK_a gives 'A' while XK_A gives 0.
TEST(X11KeyMap, KeysymsHaveTheVirtualKeysOfAUsKeyboard) {
  struct Case {
    KeySym key;
    int virtualKey;
  };
  const Case cases[] = {
      {XK_a, 'A'},
      {XK_m, 'M'},
      {XK_z, 'Z'},
      {XK_0, '0'},
      {XK_5, '5'},
      {XK_9, '9'},
      {XK_F1, win::VK_F1},
      {XK_F4, win::VK_F4},
      {XK_F10, win::VK_F10},
      {XK_F12, win::VK_F12},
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
      {XK_Page_Up, win::VK_PRIOR},
      {XK_Page_Down, win::VK_NEXT},
      {XK_Left, win::VK_LEFT},
      {XK_Up, win::VK_UP},
      {XK_Right, win::VK_RIGHT},
      {XK_Down, win::VK_DOWN},
      // The keypad with Num Lock off.
      {XK_KP_Delete, win::VK_DELETE},
      {XK_KP_Insert, win::VK_INSERT},
      {XK_KP_Home, win::VK_HOME},
      {XK_KP_End, win::VK_END},
      {XK_KP_Page_Up, win::VK_PRIOR},
      {XK_KP_Page_Down, win::VK_NEXT},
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
      // Keys the program has no use for.
      {XK_VoidSymbol, 0},
      {0, 0},
      {XK_Caps_Lock, 0},
      {XK_F13, 0},
      {XK_KP_Begin, 0},
      {XK_KP_5, 0},
      {XK_Meta_L, 0},
      {XK_Meta_R, 0},
      {XK_Super_L, 0},
      {XK_Multi_key, 0},
      // Only the unshifted level names keys.
      {XK_A, 0},
      {XK_exclam, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualKeyOf(c.key), c.virtualKey) << "keysym 0x" << std::hex << c.key;
  }
}

// A press is passed on each time, but a release only when no other key of the same virtual key is
// still held. Otherwise letting go of one Shift would end the other.
TEST(X11KeyMap, BothKeysOfAModifierPairHoldItsVirtualKeyDown) {
  struct Step {
    KeySym key;
    Press press;
    // No value means that the program is told nothing about this event.
    std::optional<KeyStroke> expected;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // The expected strokes carry the shared code of the pair and not a left or right one, so the
  // program cannot tell which of the two keys was used.
  const KeyStroke shiftDown{win::VK_SHIFT, Press::Down}, shiftUp{win::VK_SHIFT, Press::Up};
  const KeyStroke ctrlDown{win::VK_CONTROL, Press::Down}, ctrlUp{win::VK_CONTROL, Press::Up};
  const KeyStroke altDown{win::VK_MENU, Press::Down}, altUp{win::VK_MENU, Press::Up};
  // In the second case the left Shift goes up while the right is held, which gives nothing; the
  // right going up then gives the one release. A release without a recorded press is still passed
  // on, as the Alt_R case shows, so the translator must not demand a matching press.
  const Case cases[] = {
      {"one shift key", {{XK_Shift_L, Press::Down, shiftDown}, {XK_Shift_L, Press::Up, shiftUp}}},
      {"both shift keys, the first let go first",
       {{XK_Shift_L, Press::Down, shiftDown},
        {XK_Shift_R, Press::Down, shiftDown},
        {XK_Shift_L, Press::Up, std::nullopt},
        {XK_Shift_R, Press::Up, shiftUp}}},
      {"both ctrl keys, the second let go first",
       {{XK_Control_L, Press::Down, ctrlDown},
        {XK_Control_R, Press::Down, ctrlDown},
        {XK_Control_R, Press::Up, std::nullopt},
        {XK_Control_L, Press::Up, ctrlUp}}},
      {"AltGr is the right Alt",
       {{XK_Alt_L, Press::Down, altDown},
        {XK_ISO_Level3_Shift, Press::Down, altDown},
        {XK_Alt_L, Press::Up, std::nullopt},
        {XK_ISO_Level3_Shift, Press::Up, altUp}}},
      {"pairs are apart",
       {{XK_Control_R, Press::Down, ctrlDown},
        {XK_Alt_L, Press::Down, altDown},
        {XK_Control_R, Press::Up, ctrlUp},
        {XK_Alt_L, Press::Up, altUp}}},
      {"a key held down repeats its key-down",
       {{XK_a, Press::Down, KeyStroke{'A', Press::Down}},
        {XK_a, Press::Down, KeyStroke{'A', Press::Down}},
        {XK_a, Press::Up, KeyStroke{'A', Press::Up}}}},
      {"a release whose press came before the program had the keyboard",
       {{XK_Alt_R, Press::Up, altUp}}},
      {"unknown keys are left out",
       {{XK_Caps_Lock, Press::Down, std::nullopt}, {XK_Meta_L, Press::Down, std::nullopt}}},
  };
  for (const Case& c : cases) {
    // Held keys are remembered, so a translator shared between cases could let one case change the
    // releases of the next.
    KeyboardTranslator keys;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      EXPECT_EQ(keys.Translate(s.key, s.press), s.expected) << c.name << ", step " << i;
    }
  }
}

}  // namespace
