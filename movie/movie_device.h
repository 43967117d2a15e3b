// The program's one movie device: opening a movie file in a window, its natural size,
// rewinding, playing with an end notification, closing, and showing a device error.
#pragma once

#include <string>

#include "platform/mci/mci.h"

namespace vistrel {

struct MovieDeviceRecord {
  win::MCIDEVICEID deviceId = 0;  // of the last successful open; a close keeps it
  win::RECT sourceRect;           // as MovieSourceRect last reported it
};

// The one record of the process.
MovieDeviceRecord& MovieDevice();

// Whether a failed open shows its error: a movie that failed once in a run is not told again.
enum class OpenError { Shown, Quiet };
// Opens the movie file in a visible child window of parent; 0, or the error, shown unless quiet.
win::MCIERROR OpenMovie(win::HWND parent, const std::string& path, OpenError error);
// Fills sourceRect with the movie's size.
void MovieSourceRect();
// Back to the first frame.
void RewindMovie();
// Plays from the current frame to the end; MM_MCINOTIFY then goes to notify.
void PlayMovie(win::HWND notify);
// Closes the device; nothing is shown, also when none is open.
void CloseMovie();
// The error's text in a message box with an empty caption, unless the code is 0.
void ReportMciError(win::MCIERROR code);

}  // namespace vistrel
