#include "platform/backend/x11/internal/x_failures.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace platform::x11 {

namespace {

struct Watched {
  Display* display;
  XFailureCalls calls;
  unsigned long refusals = 0;
  bool broken = false;
  std::shared_ptr<bool> usable = std::make_shared<bool>(true);
};

std::vector<Watched>& All() {
  static std::vector<Watched> all;
  return all;
}

Watched* WatchOf(Display* display) {
  auto& all = All();
  auto w =
      std::find_if(all.begin(), all.end(), [&](const Watched& x) { return x.display == display; });
  return w == all.end() ? nullptr : &*w;
}

const XFailureCalls* CallsOf(Display* display) {
  Watched* w = WatchOf(display);
  return w ? &w->calls : nullptr;
}

XIOErrorHandler otherBreaks = nullptr;

// Told of the breaks of connections no watch names; none: the handler that was in place is.
std::function<void()>& UnwatchedBreaks() {
  static std::function<void()> broke;
  return broke;
}

// A refused request never ends the process: the request had no effect, and the program goes on.
int OnRefusal(Display* display, XErrorEvent*) {
  Watched* w = WatchOf(display);
  if (w) ++w->refusals;
  const XFailureCalls* calls = w ? &w->calls : nullptr;
  if (calls && calls->refused) calls->refused();
  return 0;
}

// What Xlib calls after the handler below, for a connection that has it.
void AfterBreak(Display* display, void*) {
  Watched* w = WatchOf(display);
  if (w) {
    w->broken = true;
    *w->usable = false;
  }
  const XFailureCalls* calls = w ? &w->calls : nullptr;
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
  std::erase_if(All(), [&](const Watched& w) {
    if (w.display != display) return false;
    *w.usable = false;
    return true;
  });
}

unsigned long RefusalsOf(Display* display) {
  const Watched* w = WatchOf(display);
  return w ? w->refusals : 0;
}

bool BrokenConnection(Display* display) {
  const Watched* w = WatchOf(display);
  return w && w->broken;
}

std::shared_ptr<const bool> UsableFlag(Display* display) {
  const Watched* w = WatchOf(display);
  return w ? w->usable : std::make_shared<const bool>(false);
}

void WatchUnwatchedConnections(std::function<void()> broke) {
  InstallHandlers();
  UnwatchedBreaks() = std::move(broke);
}

}  // namespace platform::x11
