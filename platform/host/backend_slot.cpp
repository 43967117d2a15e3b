// The one backend of the process, and what its monitors say of the screen.
#include <algorithm>

#include "platform/host/host.h"
#include "platform/kernel/layer_state.h"
#include "platform/kernel/verify.h"

namespace platform {

namespace {
// The slot outlives the exit handlers on purpose: when the connection to the display breaks,
// the host's library ends the process from inside itself, and tearing the backend down then
// would wait on the dead connection for ever. The program releases the backend itself when it
// ends normally.
std::unique_ptr<Backend>& BackendSlot() {
  static auto* backend = new std::unique_ptr<Backend>;
  return *backend;
}
}  // namespace

Backend& ActiveBackend() {
  VISTREL_VERIFY(BackendSlot() && "no backend: call UseBackend first");
  return *BackendSlot();
}

bool HaveBackend() {
  return BackendSlot() != nullptr;
}

void SetBackend(std::unique_ptr<Backend> backend) {
  BackendSlot() = std::move(backend);
}

void ResetPlatform() {
  // What the layers keep may use the backend (a sound output, a window's pixels in its memory):
  // they go first.
  DropLayerStates();
  UseRealClock();
  SetBackend(nullptr);
}

ScreenFormat PrimaryScreen(const std::vector<Monitor>& monitors) {
  if (monitors.empty()) return {};
  const win::RECT& r = monitors.front().rect;
  return {r.right - r.left, r.bottom - r.top, monitors.front().bitsPerPixel};
}

win::RECT VirtualScreen(const std::vector<Monitor>& monitors) {
  if (monitors.empty()) {
    const ScreenFormat screen;
    return {0, 0, screen.width, screen.height};
  }
  win::RECT all = monitors.front().rect;
  for (const Monitor& m : monitors) {
    all = {std::min(all.left, m.rect.left), std::min(all.top, m.rect.top),
           std::max(all.right, m.rect.right), std::max(all.bottom, m.rect.bottom)};
  }
  return all;
}

}  // namespace platform
