// Chooses and starts the backend the process runs on, and the script player on a headless one.
#pragma once

#include <optional>

#include "platform/host/given_window.h"

namespace platform {

// VISTREL_BACKEND=x11|headless (default x11); VISTREL_SCALE (see platform/host/display_scale.h);
// for headless also VISTREL_SCREEN and VISTREL_SCRIPT. The request from the command line, with
// XSCREENSAVER_WINDOW, may give a window to draw into (see given_window.h). On failure prints one
// line saying why and returns the exit code to end with (2 for a bad script or setting); 0 on
// success. From its start on, SIGTERM, SIGINT and SIGHUP end the run cleanly
// (platform/host/end_signals.h).
int StartBackend(std::optional<GivenWindowRequest> request);
// Takes the backend down at the end of the run.
void StopBackend();

}  // namespace platform
