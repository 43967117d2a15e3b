// SDL's own connection to the X server: the X side of SDL's windows, and the connection watched
// without SDL's event pump, which reads the socket several times each time it runs, also when
// nothing came, so that the backend runs it only when the connection has something and sleeps on
// the connection itself.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

// Xlib's connection, as Xlib declares it; its header is left to the files that talk to X.
typedef struct _XDisplay Display;

namespace platform::sdl {

// An SDL window on an X server: SDL's connection, and the window's X id.
struct HostWindow {
  Display* display;
  std::uint32_t id;
};
// The X side of the window, when SDL is on an X server.
std::optional<HostWindow> HostWindowOf(SDL_Window* window);
enum class FullscreenState { Off, On };
// Tells the window manager, through the window's _NET_WM_STATE, whether the window covers the
// screen: on the property before the window is first shown, by a message to the root window
// after. Nothing waits for an answer, and without a window manager nothing comes of it; the
// window's own size and place stay what the caller gives.
void AskFullscreen(SDL_Window* window, FullscreenState state);
// Whether events wait for SDL's pump: read from the socket already, or bytes on it.
bool HostEventsWaiting(Display* display);
// Sends the requests SDL made, then sleeps until the connection has something to read, a
// termination signal comes (platform/host/end_signals.h), or timeoutMs passed (none: no limit).
void AwaitHostEvents(Display* display, std::optional<std::uint32_t> timeoutMs);
// The screen's density that the desktop sets for its programs (the resource Xft.dpi in the X
// resource database), when it sets one.
std::optional<int> DesktopDpi(Display* display);

}  // namespace platform::sdl
