// Chooses and starts the backend the process runs on.
#pragma once

#include <optional>

#include "platform/backend/given_window.h"

namespace platform {

// VISTREL_BACKEND=sdl|headless (default sdl); for headless also VISTREL_SCREEN and
// VISTREL_SCRIPT. The request from the command line, with XSCREENSAVER_WINDOW, may give a window
// to draw into (see given_window.h). On failure prints one line saying why and returns the exit
// code to end with (2 for a bad script or setting); 0 on success.
int StartBackend(std::optional<GivenWindowRequest> request);

}  // namespace platform
