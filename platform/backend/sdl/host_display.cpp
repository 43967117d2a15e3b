/*
 * Does through Xlib what SDL is not used for here: fullscreen requests, waiting on the X
 * connection and reading the desktop's DPI. HostWindowOf supplies the display and window id behind
 * an SDL window. The waiting functions look at Xlib's own queue before the socket, because events
 * already read no longer show there.
 */
#include "platform/backend/sdl/internal/host_display.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/host/end_signals.h"

namespace platform::sdl {

std::optional<HostWindow> HostWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version to know the layout of the struct, so it must be set before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return HostWindow{info.info.x11.display, static_cast<std::uint32_t>(info.info.x11.window)};
}

void AskFullscreen(SDL_Window* window, FullscreenState state) {
  auto host = HostWindowOf(window);
  if (!host) return;
  Display* display = host->display;
  Atom netState = XInternAtom(display, "_NET_WM_STATE", False);
  Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  const bool on = state == FullscreenState::On;
  // The window manager owns the state of a shown window, so it is asked by a message to the root
  // window. For a window not shown yet the property is written directly, and the window manager
  // reads it when the window is mapped.
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) {
    XEvent ask{};
    ask.xclient.type = ClientMessage;
    ask.xclient.window = host->id;
    ask.xclient.message_type = netState;
    ask.xclient.format = 32;
    ask.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
    ask.xclient.data.l[1] = static_cast<long>(fullscreen);
    ask.xclient.data.l[3] = 1;  // from an application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureNotifyMask | SubstructureRedirectMask, &ask);
    return;
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<Atom> states;
  // The states already set are read first, since the property is replaced as a whole below and
  // they would be lost.
  if (XGetWindowProperty(display, host->id, netState, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    if (format == 32) {
      // Xlib hands out format 32 data as an array of longs, even where a long has 64 bits, which
      // fits Atom.
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      states.assign(atoms, atoms + count);
    }
    XFree(data);
  }
  // Removing it first serves both cases: Off is then done, and On cannot list it twice.
  std::erase(states, fullscreen);
  if (on) states.push_back(fullscreen);
  XChangeProperty(display, host->id, netState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()),
                  static_cast<int>(states.size()));
}

// The zero timeout makes this a look without waiting.
bool HostEventsWaiting(Display* display) {
  if (XEventsQueued(display, QueuedAlready) > 0) return true;
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  return poll(&connection, 1, 0) > 0;
}

void AwaitHostEvents(Display* display, std::optional<std::uint32_t> timeoutMs) {
  // Flushing also reads what has come: such events are not on the socket any more.
  XFlush(display);
  if (XEventsQueued(display, QueuedAlready) > 0) return;
  // A termination signal that comes just before the sleep would not interrupt it: its descriptor
  // ends the sleep all the same.
  pollfd awaited[] = {{ConnectionNumber(display), POLLIN, 0}, {EndSignalDescriptor(), POLLIN, 0}};
  // A timeout is capped at INT_MAX because a larger one could turn negative, which poll takes as
  // no limit, the meaning of -1 here. The sleep may end early, so the caller has to look again at
  // what happened.
  poll(awaited, std::size(awaited),
       timeoutMs ? static_cast<int>(std::min<std::uint32_t>(*timeoutMs, INT_MAX)) : -1);
}

std::optional<int> DesktopDpi(Display* display) {
  const char* resources = display ? XResourceManagerString(display) : nullptr;
  if (!resources) return std::nullopt;
  XrmInitialize();
  // The value found below points into this database, so it must be read before the database is
  // destroyed on return.
  std::unique_ptr<_XrmHashBucketRec, decltype(&XrmDestroyDatabase)> database(
      XrmGetStringDatabase(resources), &XrmDestroyDatabase);
  if (!database) return std::nullopt;
  char* type = nullptr;
  XrmValue value{};
  if (!XrmGetResource(database.get(), "Xft.dpi", "Xft.Dpi", &type, &value) || !value.addr) {
    return std::nullopt;
  }
  // Desktops write it as a whole number or with a fraction (96, 144.5).
  const double dpi = std::strtod(value.addr, nullptr);
  // Text that is no number reads as 0 and is refused here too.
  if (dpi <= 0 || dpi > 10000) return std::nullopt;
  // The fraction is dropped: 144.5 gives 144.
  return static_cast<int>(dpi);
}

}  // namespace platform::sdl
