/*
 * Picks the backend from the environment and starts it, or prints one line saying why not and
 * returns a nonzero code. The headless path reads a screen format and a script first.
 */
#include "platform/backend/select.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend/headless/headless_backend.h"

namespace platform {

namespace {

int Fail(int code, const std::string& why) {
  std::fprintf(stderr, "vistrel: %s\n", why.c_str());
  return code;
}

// Both settings are parsed before SetBackend, so a bad one returns 2 with no backend set. An unset
// or empty variable leaves the default screen or an empty script.
int StartHeadless() {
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
  SetBackend(std::make_unique<HeadlessBackend>(screen, std::move(script)));
  return 0;
}

}  // namespace

int StartBackend() {
  const char* name = std::getenv("VISTREL_BACKEND");
  // An empty value counts as unset.
  std::string backend = name && *name ? name : "sdl";
  if (backend == "headless") return StartHeadless();
  if (backend == "sdl") {
    return Fail(1,
                "real windows are not available in this build yet; run with "
                "VISTREL_BACKEND=headless");
  }
  return Fail(2, "VISTREL_BACKEND must be sdl or headless, not \"" + backend + "\"");
}

}  // namespace platform
