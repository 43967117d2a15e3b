#include "platform/backend/sdl/internal/host_display.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/host/end_signals.h"

namespace platform::sdl {

std::optional<HostWindow> HostWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return HostWindow{info.info.x11.display, static_cast<std::uint32_t>(info.info.x11.window)};
}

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
  poll(awaited, std::size(awaited),
       timeoutMs ? static_cast<int>(std::min<std::uint32_t>(*timeoutMs, INT_MAX)) : -1);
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

}  // namespace platform::sdl
