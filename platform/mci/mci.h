// The multimedia control interface of our Windows 3.x stand-in: one device type, "avivideo",
// that plays AVI movies in a child window of the caller's and reports the end of playing with
// MM_MCINOTIFY, posted to the window a play command names.
#pragma once

#include "platform/user/user.h"

namespace win {

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;

// ---- Commands --------------------------------------------------------------------------------
inline constexpr UINT MCI_OPEN = 0x0803;
inline constexpr UINT MCI_CLOSE = 0x0804;
inline constexpr UINT MCI_PLAY = 0x0806;
inline constexpr UINT MCI_SEEK = 0x0807;
inline constexpr UINT MCI_WHERE = 0x0843;

// ---- Flags -----------------------------------------------------------------------------------
inline constexpr DWORD MCI_NOTIFY = 0x00000001;
inline constexpr DWORD MCI_WAIT = 0x00000002;
inline constexpr DWORD MCI_OPEN_ELEMENT = 0x00000200;
inline constexpr DWORD MCI_OPEN_TYPE = 0x00002000;
inline constexpr DWORD MCI_ANIM_OPEN_WS = 0x00010000;
inline constexpr DWORD MCI_ANIM_OPEN_PARENT = 0x00020000;
inline constexpr DWORD MCI_SEEK_TO_START = 0x00000100;
inline constexpr DWORD MCI_ANIM_WHERE_SOURCE = 0x00020000;

// What MM_MCINOTIFY carries in wParam when playing reached the end; lParam is the device id.
inline constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;

// ---- Errors ----------------------------------------------------------------------------------
inline constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
inline constexpr MCIERROR MCIERR_UNRECOGNIZED_KEYWORD = 259;
inline constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
inline constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 263;
inline constexpr MCIERROR MCIERR_OUT_OF_MEMORY = 264;
inline constexpr MCIERROR MCIERR_CANNOT_LOAD_DRIVER = 266;
inline constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
inline constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
inline constexpr MCIERROR MCIERR_DEVICE_TYPE_REQUIRED = 287;
inline constexpr MCIERROR MCIERR_INVALID_FILE = 296;
inline constexpr MCIERROR MCIERR_NULL_PARAMETER_BLOCK = 297;
inline constexpr MCIERROR MCIERR_FILENAME_REQUIRED = 304;
// The errors of this platform's movie device itself.
inline constexpr MCIERROR MCIERR_CUSTOM_DRIVER_BASE = 512;
inline constexpr MCIERROR MCIERR_MOVIE_DAMAGED = MCIERR_CUSTOM_DRIVER_BASE + 1;
inline constexpr MCIERROR MCIERR_MOVIE_NO_VIDEO = MCIERR_CUSTOM_DRIVER_BASE + 2;
inline constexpr MCIERROR MCIERR_MOVIE_UNSUPPORTED_CODEC = MCIERR_CUSTOM_DRIVER_BASE + 3;
inline constexpr MCIERROR MCIERR_MOVIE_WINDOW = MCIERR_CUSTOM_DRIVER_BASE + 4;

// ---- Parameter blocks ------------------------------------------------------------------------
struct MCI_GENERIC_PARMS {
  DWORD dwCallback = 0;
};

struct MCI_ANIM_OPEN_PARMS {
  DWORD dwCallback = 0;
  MCIDEVICEID wDeviceID = 0;  // set by a successful open
  WORD wReserved0 = 0;
  const char* lpstrDeviceType = nullptr;
  const char* lpstrElementName = nullptr;
  const char* lpstrAlias = nullptr;
  DWORD dwStyle = 0;  // of the playback window, with MCI_ANIM_OPEN_WS
  HWND hWndParent;    // with MCI_ANIM_OPEN_PARENT
  WORD wReserved1 = 0;
};

struct MCI_ANIM_RECT_PARMS {
  DWORD dwCallback = 0;
  RECT rc;
};

struct MCI_SEEK_PARMS {
  DWORD dwCallback = 0;
  DWORD dwTo = 0;
};

// dwCallback names the window that MM_MCINOTIFY goes to (a window handle's raw value).
struct MCI_PLAY_PARMS {
  DWORD dwCallback = 0;
  DWORD dwFrom = 0;
  DWORD dwTo = 0;
};

// Sends a command to a device (to none for MCI_OPEN); 0 on success, else an MCIERR_ code.
// The avivideo device takes:
//   MCI_OPEN   MCI_OPEN_TYPE ("avivideo"), MCI_OPEN_ELEMENT (the file), MCI_ANIM_OPEN_WS,
//              MCI_ANIM_OPEN_PARENT, MCI_WAIT; an MCI_ANIM_OPEN_PARMS block
//   MCI_WHERE  MCI_ANIM_WHERE_SOURCE, MCI_WAIT; an MCI_ANIM_RECT_PARMS block: the movie's size
//   MCI_SEEK   MCI_SEEK_TO_START, MCI_WAIT: stops playing and goes back to the first frame
//   MCI_PLAY   MCI_NOTIFY, MCI_WAIT: plays from the current frame to the end (MCI_WAIT is
//              accepted and does not wait: playing is driven by the message loop)
//   MCI_CLOSE  MCI_WAIT; no block needed: stops playing, destroys the playback window
// Any other command is MCIERR_UNRECOGNIZED_COMMAND, any other flag MCIERR_UNRECOGNIZED_KEYWORD.
MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD flags, void* param);

// The text of an error code (for 0: that the command was carried out), cut to size - 1 and
// zero-terminated. FALSE for a code this platform does not know, whose text then says so.
BOOL mciGetErrorString(MCIERROR error, char* buffer, UINT size);

}  // namespace win
