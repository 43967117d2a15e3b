// The screen-saver password asked for before a protected saver may end.
#pragma once

#include "platform/user/user.h"

namespace vistrel {

// The saver window's timer that ends the guard time after the prompt has closed: input is
// ignored until it fires, 100 ms after.
inline constexpr win::UINT kPromptGuardTimer = 3;
inline constexpr win::UINT kPromptGuardMs = 100;

enum class PromptAnswer { Refused, Right };

// Shows the PASSWORD prompt, titled with the saver's description, with the pointer at the
// screen's centre, and checks the typed password by its code against AppState().passwordCode.
// Sets promptActive; whatever the answer, starts the guard timer of saverWindow, whose expiry
// clears it again.
PromptAnswer AskPassword(win::HWND saverWindow);

}  // namespace vistrel
