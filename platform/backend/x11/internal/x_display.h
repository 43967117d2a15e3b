// What the backend asks of its one connection to the X server, besides windows and images: the
// names it uses, the monitors, the desktop's density and refresh, and the sleep on the
// connection.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/host.h"

// Xlib's connection, as Xlib declares it; its header is left to the files that talk to X.
typedef struct _XDisplay Display;

namespace platform::x11 {

// The atoms the backend uses, interned in one round trip.
struct Atoms {
  unsigned long wmProtocols, wmDeleteWindow, netWmPing, netWmState, netWmStateFullscreen,
      netWmStateAbove, netActiveWindow, netWmName, netWmPid, utf8String, motifWmHints,
      netWmWindowType, netWmWindowTypeNormal;
};
Atoms InternAtoms(Display* display);

// The monitors of the screen in the host's pixels, the primary one first (RandR's monitors, which
// also name the parts of one output that a user set apart); the whole screen when RandR has none.
std::vector<win::RECT> HostMonitors(Display* display);
// The primary monitor's refresh rate as RandR reports it; 0 when it does not say.
int RefreshHz(Display* display);
// The screen's density that the desktop sets for its programs (the resource Xft.dpi in the X
// resource database), when it sets one.
std::optional<int> DesktopDpi(Display* display);

enum class StateChange { Remove, Add };
// Asks the window manager, by a message to the root window, to put the mapped window into the
// _NET_WM_STATE state (covering the screen, staying above the others) or out of it. Nothing waits
// for an answer, and without a window manager nothing comes of it.
void AskState(Display* display, const Atoms& atoms, unsigned long window, unsigned long state,
              StateChange change);
// The states a window that is not mapped asks for when it is.
void SetStates(Display* display, const Atoms& atoms, unsigned long window,
               const std::vector<unsigned long>& states);

// Sends what is queued, then, unless events wait in Xlib's queue, sleeps until the connection
// has something to read, a termination signal comes (platform/host/end_signals.h), or timeoutMs
// passed (none: no limit).
void AwaitHostEvents(Display* display, std::optional<std::uint32_t> timeoutMs);

}  // namespace platform::x11
