#include "platform/backend/sdl/internal/x_failures.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/backend/sdl/internal/host_display.h"

namespace platform::sdl {

namespace {

struct Watched {
  Display* display;
  XFailureCalls calls;
};

std::vector<Watched>& All() {
  static std::vector<Watched> all;
  return all;
}

const XFailureCalls* CallsOf(Display* display) {
  auto& all = All();
  auto w =
      std::find_if(all.begin(), all.end(), [&](const Watched& x) { return x.display == display; });
  return w == all.end() ? nullptr : &w->calls;
}

XIOErrorHandler otherBreaks = nullptr;

// Told of the breaks of connections no watch names; none: the handler that was in place is.
std::function<void()>& UnwatchedBreaks() {
  static std::function<void()> broke;
  return broke;
}

// A refused request never ends the process: the request had no effect, and the program goes on.
// Besides the connections watched here, SDL keeps one of its own for waking its event wait,
// whose messages to a window that has just gone are refused.
int OnRefusal(Display* display, XErrorEvent*) {
  const XFailureCalls* calls = CallsOf(display);
  if (calls && calls->refused) calls->refused();
  return 0;
}

// What Xlib calls after the handler below, for a connection that has it.
void AfterBreak(Display* display, void*) {
  const XFailureCalls* calls = CallsOf(display);
  // A copy: the call may end the watch.
  std::function<void()> broke = calls ? calls->broke : UnwatchedBreaks();
  // What Xlib does without an exit handler.
  if (!calls && !broke) std::exit(1);
  if (broke) broke();
}

// Xlib calls this first on a broken connection, and ends the process when it returns unless the
// connection has an exit handler of its own. An unwatched connection is given ours here, which
// Xlib calls next.
int OnBreak(Display* display) {
  if (CallsOf(display)) return 0;
  if (UnwatchedBreaks()) {
    XSetIOErrorExitHandler(display, AfterBreak, nullptr);
    return 0;
  }
  return otherBreaks ? otherBreaks(display) : 0;
}

void InstallHandlers() {
  static bool installed = false;
  if (installed) return;
  XSetErrorHandler(OnRefusal);
  otherBreaks = XSetIOErrorHandler(OnBreak);
  installed = true;
}

}  // namespace

void WatchConnection(Display* display, XFailureCalls calls) {
  InstallHandlers();
  UnwatchConnection(display);
  All().push_back({display, std::move(calls)});
  XSetIOErrorExitHandler(display, AfterBreak, nullptr);
}

void UnwatchConnection(Display* display) {
  std::erase_if(All(), [&](const Watched& w) { return w.display == display; });
}

void WatchUnwatchedConnections(std::function<void()> broke) {
  InstallHandlers();
  UnwatchedBreaks() = std::move(broke);
}

void WatchHostConnection(SDL_Window* window, XFailureCalls calls) {
  if (auto host = HostWindowOf(window)) WatchConnection(host->display, std::move(calls));
}

void ProbeHostConnection(SDL_Window* window) {
  if (auto host = HostWindowOf(window)) XSync(host->display, False);
}

}  // namespace platform::sdl
