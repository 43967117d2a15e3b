// The window system's side of the host contract (platform/host/host.h): the backend put in use,
// the host's input and focus events, turned here into the Windows messages of the window they
// belong to, and the state a scripted run may write out.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/host/host.h"
#include "platform/user/user.h"

namespace platform {

// Puts the backend in use, tells gdi the format of its primary monitor and runs the clocks on its
// clock; none takes the backend out, back to a 640x480 screen and the real clock.
void UseBackend(std::unique_ptr<Backend> backend);

// The input sink the backend in use pumps its events into; each event goes to the Host function
// below, and the host is then shown what it changed.
InputSink& WindowSystemInput();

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

// The primary monitor changed size (the backend's Monitors() says the new one): gdi's screen, the
// desktop and every top-level window that covered the whole screen before follow, as full-screen
// windows do.
void HostScreenResized();

// How many times MessageBeep has beeped since the window system started.
std::size_t BeepCount();

// The tree of windows and the live object counts, as JSON: class name, title, control id,
// styles, screen rectangle, visible, enabled, topmost and focus of each window; live handles by
// kind, timers, global memory blocks and beeps.
std::string WindowTreeJson();

}  // namespace platform
