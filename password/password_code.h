// The screen-saver password code that Windows keeps in CONTROL.INI: a keyless encoding of the
// password, one character per character, which every screen saver of the system shares. A typed
// password is checked by encoding it and comparing the codes; a code is never decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/settings_store.h"

namespace vistrel {

// The longest password: its code, as long as the password, is read back from CONTROL.INI through
// a buffer of kPasswordBufferSize characters. A password field takes no more.
inline constexpr std::size_t kMaxPasswordLength = kPasswordBufferSize - 1;

// A code is a string of 8-bit characters, as long as the password it encodes.
using PasswordCode = std::string;

// c XOR key, or c itself when the result is one of the values a step never produces (control
// characters, blank, "=", "[", "]", 127 to 144 and 147 to 255).
std::uint8_t MixStep(std::uint8_t c, std::uint8_t key);
// In place, on the upper-cased password; positions count from 1 in the keys.
void ForwardPass(std::string& s);
void BackwardPass(std::string& s);

// The code of password: upper-cased ("a" to "z" only), a forward pass, and a backward pass when
// it has at least two characters. The length and positions are taken as 8-bit keys.
PasswordCode EncodePassword(std::string_view password);

}  // namespace vistrel
