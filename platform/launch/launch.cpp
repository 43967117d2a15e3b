#include "platform/launch/launch.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/x11/x11_backend.h"
#include "platform/host/display_scale.h"
#include "platform/host/end_signals.h"
#include "platform/script/script_player.h"
#include "platform/user/host_input.h"

namespace platform {

namespace {

int Fail(int code, const std::string& why) {
  std::fprintf(stderr, "vistrel: %s\n", why.c_str());
  return code;
}

int StartHeadless(std::optional<GivenWindow> given, std::optional<int> scale) {
  const ScreenFormat screen;
  std::vector<Monitor> monitors{{{0, 0, screen.width, screen.height}, screen.bitsPerPixel}};
  if (const char* text = std::getenv("VISTREL_SCREEN"); text && *text) {
    auto parsed = ParseMonitors(text);
    if (!parsed) return Fail(2, parsed.error());
    monitors = std::move(*parsed);
  }
  // A given window keeps its pixels unless the scale is asked for.
  const int shownAt =
      scale.value_or(given ? 1 : ChooseScale(PrimaryScreen(monitors).width, std::nullopt));
  std::vector<ScriptAction> script;
  if (const char* path = std::getenv("VISTREL_SCRIPT"); path && *path) {
    auto loaded = LoadScript(path);
    if (!loaded) return Fail(2, loaded.error());
    script = std::move(*loaded);
  }
  UseBackend(std::make_unique<ScriptPlayer>(
      std::make_unique<HeadlessBackend>(std::move(monitors), shownAt, given), std::move(script)));
  return 0;
}

int StartX11(std::optional<GivenWindow> given, std::optional<int> scale) {
  auto opened = X11Backend::Open(scale, given);
  if (!opened && opened.error().of == X11Backend::OpenFailure::Of::GivenWindow) {
    return Fail(1, opened.error().why);
  }
  if (!opened) {
    return Fail(1, "cannot open the display: " + opened.error().why +
                       "; set DISPLAY, or run with VISTREL_BACKEND=headless");
  }
  win::POINT pointer = (*opened)->PointerPosition();
  UseBackend(std::move(*opened));
  // The window system starts with the pointer where the host has it, as GetCursorPos reports.
  HostMouseMove(pointer.x, pointer.y);
  return 0;
}

}  // namespace

int StartBackend(std::optional<GivenWindowRequest> request) {
  // First of all, on every backend: a signal that comes at any moment from now on ends the run
  // as a normal close does, with whatever it made removed.
  CatchEndSignals();
  const char* name = std::getenv("VISTREL_BACKEND");
  std::string backend = name && *name ? name : "x11";
  if (backend != "headless" && backend != "x11") {
    return Fail(2, "VISTREL_BACKEND must be x11 or headless, not \"" + backend + "\"");
  }
  std::optional<std::string_view> environment;
  if (const char* named = std::getenv("XSCREENSAVER_WINDOW")) environment = named;
  auto given = ResolveGivenWindow(request, environment);
  if (!given) return Fail(2, given.error());
  std::optional<int> scale;
  if (const char* text = std::getenv("VISTREL_SCALE"); text && *text) {
    auto parsed = ParseScale(text);
    if (!parsed) return Fail(2, parsed.error());
    scale = *parsed;
  }
  if (backend == "headless") return StartHeadless(*given, scale);
  return StartX11(*given, scale);
}

void StopBackend() {
  UseBackend(nullptr);
}

}  // namespace platform
