// SDL keys as Windows virtual keys.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <optional>

#include "platform/host/host.h"

namespace platform::sdl {

// The virtual-key code a US keyboard gives for the key; 0 for keys the program has no use for.
int VirtualKeyOf(SDL_Keycode key);

struct KeyPress {
  int virtualKey = 0;
  Press press = Press::Down;
  bool operator==(const KeyPress&) const = default;
};

// Turns SDL key events into virtual-key presses. The left and right Shift, Ctrl and Alt keys
// share one code each, which stays down until both keys of the pair are up.
class KeyboardTranslator {
 public:
  std::optional<KeyPress> Translate(SDL_Keycode key, Press press);

 private:
  // Per pair (Shift, Ctrl, Alt): bit 0 the left key is down, bit 1 the right one.
  std::uint8_t sidesDown_[3] = {};
};

}  // namespace platform::sdl
