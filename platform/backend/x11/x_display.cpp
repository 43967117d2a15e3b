#include "platform/backend/x11/internal/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <memory>

#include "platform/host/end_signals.h"

namespace platform::x11 {

Atoms InternAtoms(Display* display) {
  const char* names[] = {"WM_PROTOCOLS",
                         "WM_DELETE_WINDOW",
                         "_NET_WM_PING",
                         "_NET_WM_STATE",
                         "_NET_WM_STATE_FULLSCREEN",
                         "_NET_WM_STATE_ABOVE",
                         "_NET_ACTIVE_WINDOW",
                         "_NET_WM_NAME",
                         "_NET_WM_PID",
                         "UTF8_STRING",
                         "_MOTIF_WM_HINTS",
                         "_NET_WM_WINDOW_TYPE",
                         "_NET_WM_WINDOW_TYPE_NORMAL"};
  Atom atoms[std::size(names)] = {};
  XInternAtoms(display, const_cast<char**>(names), static_cast<int>(std::size(names)), False,
               atoms);
  return {atoms[0], atoms[1], atoms[2], atoms[3],  atoms[4],  atoms[5], atoms[6],
          atoms[7], atoms[8], atoms[9], atoms[10], atoms[11], atoms[12]};
}

std::vector<win::RECT> HostMonitors(Display* display) {
  std::vector<win::RECT> monitors;
  int count = 0;
  int eventBase = 0, errorBase = 0;
  if (XRRQueryExtension(display, &eventBase, &errorBase)) {
    if (XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count)) {
      for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = info[i];
        win::RECT r{m.x, m.y, m.x + m.width, m.y + m.height};
        if (m.primary) {
          monitors.insert(monitors.begin(), r);
        } else {
          monitors.push_back(r);
        }
      }
      XRRFreeMonitors(info);
    }
  }
  if (monitors.empty()) {
    const int screen = DefaultScreen(display);
    monitors.push_back({0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
  }
  return monitors;
}

int RefreshHz(Display* display) {
  int eventBase = 0, errorBase = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase)) return 0;
  XRRScreenConfiguration* config = XRRGetScreenInfo(display, DefaultRootWindow(display));
  if (!config) return 0;
  const int hz = XRRConfigCurrentRate(config);
  XRRFreeScreenConfigInfo(config);
  return std::max(hz, 0);
}

std::optional<int> DesktopDpi(Display* display) {
  const char* resources = display ? XResourceManagerString(display) : nullptr;
  if (!resources) return std::nullopt;
  XrmInitialize();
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
  if (dpi <= 0 || dpi > 10000) return std::nullopt;
  return static_cast<int>(dpi);
}

void AskState(Display* display, const Atoms& atoms, unsigned long window, unsigned long state,
              StateChange change) {
  XEvent ask{};
  ask.xclient.type = ClientMessage;
  ask.xclient.window = window;
  ask.xclient.message_type = atoms.netWmState;
  ask.xclient.format = 32;
  ask.xclient.data.l[0] = change == StateChange::Add ? 1 : 0;  // _NET_WM_STATE_ADD, _REMOVE
  ask.xclient.data.l[1] = static_cast<long>(state);
  ask.xclient.data.l[3] = 1;  // from an application
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureNotifyMask | SubstructureRedirectMask, &ask);
}

void SetStates(Display* display, const Atoms& atoms, unsigned long window,
               const std::vector<unsigned long>& states) {
  std::vector<Atom> held(states.begin(), states.end());
  XChangeProperty(display, window, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(held.data()),
                  static_cast<int>(held.size()));
}

void AwaitHostEvents(Display* display, std::optional<std::uint32_t> timeoutMs) {
  // Flushing also reads what has come: such events are not on the socket any more.
  XFlush(display);
  if (XEventsQueued(display, QueuedAlready) > 0) return;
  // A termination signal that comes just before the sleep would not interrupt it: its descriptor
  // ends the sleep all the same.
  pollfd awaited[] = {{ConnectionNumber(display), POLLIN, 0}, {EndSignalDescriptor(), POLLIN, 0}};
  poll(awaited, std::size(awaited),
       timeoutMs ? static_cast<int>(std::min<std::uint32_t>(*timeoutMs, INT_MAX)) : -1);
}

}  // namespace platform::x11
