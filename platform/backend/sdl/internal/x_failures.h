// Xlib tells of refused requests and of broken connections through process-wide handlers, whose
// defaults end the process at once, skipping its clean-up. Once a connection is watched, no
// refused request ends the process any more; a watched connection tells its own calls, and the
// breaks of other connections go to the call for them, or without one to the handler that was in
// place.
#pragma once

#include <SDL.h>

#include <functional>

// Xlib's connection, as Xlib declares it; its header is left to the files that talk to X.
typedef struct _XDisplay Display;

namespace platform::sdl {

struct XFailureCalls {
  // The server refused a request of the connection; nothing: it is let be.
  std::function<void()> refused;
  // The connection broke. Xlib then goes on with the program, and every later request on the
  // connection does nothing.
  std::function<void()> broke;
};

void WatchConnection(Display* display, XFailureCalls calls);
void UnwatchConnection(Display* display);
// The call for a break of a connection no watch names, such as SDL's own for waking its event
// wait, or one whose watch has just ended while it is closed; none ends the call.
void WatchUnwatchedConnections(std::function<void()> broke);
// Watches the connection of SDL's windows, when they are on an X server.
void WatchHostConnection(SDL_Window* window, XFailureCalls calls);
// Waits for an answer on that connection, so that a break is told now, through its watch.
void ProbeHostConnection(SDL_Window* window);

}  // namespace platform::sdl
