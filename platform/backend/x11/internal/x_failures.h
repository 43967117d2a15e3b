// Xlib tells of refused requests and of broken connections through process-wide handlers, whose
// defaults end the process at once, skipping its clean-up. Once a connection is watched, no
// refused request ends the process any more; a watched connection tells its own calls, and the
// breaks of other connections go to the call for them, or without one to the handler that was in
// place.
#pragma once

#include <functional>
#include <memory>

// Xlib's connection, as Xlib declares it; its header is left to the files that talk to X.
typedef struct _XDisplay Display;

namespace platform::x11 {

struct XFailureCalls {
  // The server refused a request of the connection; nothing: it is let be.
  std::function<void()> refused;
  // The connection broke. Xlib then goes on with the program, and every later request on the
  // connection does nothing.
  std::function<void()> broke;
};

void WatchConnection(Display* display, XFailureCalls calls);
void UnwatchConnection(Display* display);
// How many requests of the watched connection the server has refused so far, and whether it
// broke: what waits for an answer on a connection that others share looks at these.
unsigned long RefusalsOf(Display* display);
bool BrokenConnection(Display* display);
// True while the connection is watched and has not broken: what may outlive the connection holds
// this, and asks nothing of the server once it is false.
std::shared_ptr<const bool> UsableFlag(Display* display);
// The call for a break of a connection no watch names, such as one whose watch has just ended
// while it is closed; none ends the call.
void WatchUnwatchedConnections(std::function<void()> broke);

}  // namespace platform::x11
