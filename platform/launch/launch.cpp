#include "platform/launch/launch.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/host/end_signals.h"
#include "platform/script/script_player.h"
#include "platform/user/host_input.h"

namespace platform {

namespace {

int Fail(int code, const std::string& why) {
  std::fprintf(stderr, "vistrel: %s\n", why.c_str());
  return code;
}

int StartHeadless(std::optional<GivenWindow> given) {
  ScreenFormat screen;
  if (const char* text = std::getenv("VISTREL_SCREEN"); text && *text) {
    auto parsed = ParseScreenFormat(text);
    if (!parsed) return Fail(2, parsed.error());
    screen = *parsed;
  }
  std::vector<ScriptAction> script;
  if (const char* path = std::getenv("VISTREL_SCRIPT"); path && *path) {
    auto loaded = LoadScript(path);
    if (!loaded) return Fail(2, loaded.error());
    script = std::move(*loaded);
  }
  UseBackend(std::make_unique<ScriptPlayer>(std::make_unique<HeadlessBackend>(screen, given),
                                            std::move(script)));
  return 0;
}

int StartSdl(std::optional<GivenWindow> given) {
  auto opened = SdlBackend::Open();
  if (!opened) {
    return Fail(1, "cannot open the display: " + opened.error() +
                       "; set DISPLAY, or run with VISTREL_BACKEND=headless");
  }
  if (given) {
    if (auto drawn = (*opened)->DrawInto(*given); !drawn) return Fail(1, drawn.error());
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
  std::string backend = name && *name ? name : "sdl";
  if (backend != "headless" && backend != "sdl") {
    return Fail(2, "VISTREL_BACKEND must be sdl or headless, not \"" + backend + "\"");
  }
  std::optional<std::string_view> environment;
  if (const char* named = std::getenv("XSCREENSAVER_WINDOW")) environment = named;
  auto given = ResolveGivenWindow(request, environment);
  if (!given) return Fail(2, given.error());
  if (backend == "headless") return StartHeadless(*given);
  return StartSdl(*given);
}

void StopBackend() {
  UseBackend(nullptr);
}

}  // namespace platform
