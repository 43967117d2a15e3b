// SDL's own connection to the X server, watched without SDL's event pump: the pump reads the
// socket several times each time it runs, also when nothing came, so the backend runs it only
// when the connection has something and sleeps on the connection itself.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

// Xlib's connection, as Xlib declares it; its header is left to the files that talk to X.
typedef struct _XDisplay Display;

namespace platform::sdl {

// The connection of SDL's windows, when they are on an X server; nullptr otherwise.
Display* HostDisplay(SDL_Window* window);
// Whether events wait for SDL's pump: read from the socket already, or bytes on it.
bool HostEventsWaiting(Display* display);
// Sends the requests SDL made, then sleeps until the connection has something to read, a
// signal comes, or timeoutMs passed (none: no limit).
void AwaitHostEvents(Display* display, std::optional<std::uint32_t> timeoutMs);

}  // namespace platform::sdl
