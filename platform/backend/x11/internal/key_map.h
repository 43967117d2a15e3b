// X keys (the keysyms of their first level) as Windows virtual keys.
#pragma once

#include <X11/keysym.h>

#include <cstdint>
#include <optional>

#include "platform/host/host.h"

namespace platform::x11 {

// The virtual-key code a US keyboard gives for the key; 0 for keys the program has no use for.
int VirtualKeyOf(unsigned long key);

struct KeyStroke {
  int virtualKey = 0;
  Press press = Press::Down;
  bool operator==(const KeyStroke&) const = default;
};

// Turns X key events into virtual-key presses. The left and right Shift, Ctrl and Alt keys
// share one code each, which stays down until both keys of the pair are up.
class KeyboardTranslator {
 public:
  std::optional<KeyStroke> Translate(unsigned long key, Press press);

 private:
  // Per pair (Shift, Ctrl, Alt): bit 0 the left key is down, bit 1 the right one.
  std::uint8_t sidesDown_[3] = {};
};

}  // namespace platform::x11
