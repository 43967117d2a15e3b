// What a backend hands to the window system: host input and focus events, turned here into the
// Windows messages of the window they belong to, and the state a scripted run may write out.
#pragma once

#include <string>

#include "platform/user/user.h"

namespace platform {

enum class MouseButton { Left, Right, Middle };
enum class Press { Down, Up };

// The pointer is now at screen point (x, y).
void HostMouseMove(int x, int y);
void HostMouseButton(MouseButton button, Press press, int x, int y);
// A key with its Windows virtual-key code went down or up.
void HostKey(int virtualKey, Press press);
// The host gave the keyboard to this program (a window of it), or took it away.
void HostFocus(win::HWND window);
void HostFocusLost();
// The window manager asked to close a top-level window.
void HostCloseRequest(win::HWND window);
// The user asked the program to end (a termination signal): the message loops end with
// WM_QUIT, whatever the windows would say to a close, and EndRequested answers true.
void HostEndRequest();

// The screen changed size (the backend's Screen() says the new one): the desktop follows, and so
// does every top-level window that covered the whole screen before, as full-screen windows do.
void HostScreenResized();

// The tree of windows and the live object counts, as JSON: class name, title, control id,
// styles, screen rectangle, visible, enabled, topmost and focus of each window; live handles by
// kind, timers and global memory blocks.
std::string WindowTreeJson();

}  // namespace platform
