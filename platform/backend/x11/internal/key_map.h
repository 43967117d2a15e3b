// X keysyms as Windows virtual keys.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host/host.h"

namespace platform::x11 {

// An X keysym, as Xlib declares it (<X11/X.h>, whose names would clash with ours here).
using KeySym = unsigned long;

// The virtual-key code a US keyboard gives for the key, from the keysym of its unshifted level
// (XLookupKeysym with index 0): letters come lower case, the keypad's keys as they are with Num
// Lock off. 0 for keys the program has no use for.
int VirtualKeyOf(KeySym key);

struct KeyStroke {
  int virtualKey = 0;
  Press press = Press::Down;
  bool operator==(const KeyStroke&) const = default;
};

// Turns X key events into virtual-key presses. The left and right Shift, Ctrl and Alt keys (AltGr
// counts as the right Alt) share one code each, which stays down until both keys of the pair are
// up.
class KeyboardTranslator {
 public:
  std::optional<KeyStroke> Translate(KeySym key, Press press);

 private:
  // Per pair (Shift, Ctrl, Alt): bit 0 the left key is down, bit 1 the right one.
  std::uint8_t sidesDown_[3] = {};
};

}  // namespace platform::x11
