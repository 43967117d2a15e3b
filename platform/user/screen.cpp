#include "platform/user/screen.h"

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal/png_file.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/process.h"
#include "platform/user/host_input.h"
#include "platform/user/internal/user_state.h"

namespace platform {

using win::Surface;
using win::internal::HeldWindow;
using win::internal::State;

namespace {

// Clips to the target: with left = -10 and a 50-pixel-wide source, source columns 10 to 49 land at
// target columns 0 to 39.
void Paste(Surface& out, const Surface& in, int left, int top) {
  int x0 = std::max(left, 0), y0 = std::max(top, 0);
  int x1 = std::min(left + in.width, out.width), y1 = std::min(top + in.height, out.height);
  for (int y = y0; y < y1; ++y) {
    std::copy(in.Row(y - top) + (x0 - left), in.Row(y - top) + (x1 - left), out.Row(y) + x0);
  }
}

// Places the image so that its hot spot falls on the given point. Each pixel is clipped on its
// own, and transparent ones leave the target unchanged.
void PasteCursor(Surface& out, const CursorImage& cursor, win::POINT at) {
  int left = at.x - cursor.hotSpot.x, top = at.y - cursor.hotSpot.y;
  for (int y = 0; y < cursor.pixels.height; ++y) {
    int sy = top + y;
    if (sy < 0 || sy >= out.height) continue;
    for (int x = 0; x < cursor.pixels.width; ++x) {
      int sx = left + x;
      std::size_t i = static_cast<std::size_t>(y) * cursor.pixels.width + x;
      if (sx >= 0 && sx < out.width && cursor.opaque[i]) out.Row(sy)[sx] = cursor.pixels.Row(y)[x];
    }
  }
}

// The top-level windows and the active window; the surfaces may still hold put-off copies.
Scene CurrentScene() {
  Scene scene{{}, {}, State().active};
  win::RECT screen = HeldWindow(State().desktop).rect;
  for (win::HWND h : State().topLevel) {
    win::internal::WindowObject& w = HeldWindow(h);
    if (!w.visible || !win::internal::SurfaceOf(w)) {
      scene.hidden.push_back(h);
      continue;
    }
    bool covers = w.rect.left <= screen.left && w.rect.top <= screen.top &&
                  w.rect.right >= screen.right && w.rect.bottom >= screen.bottom;
    scene.shown.push_back({h, w.rect, w.title, w.topmost(), covers, w.surface});
  }
  return scene;
}

// The desktop's surface, settled; none while a window covers the screen whole.
std::shared_ptr<Surface> DesktopSurface() {
  std::shared_ptr<Surface>& surface = HeldWindow(State().desktop).surface;
  if (surface) surface->Settle();
  return surface;
}

// The desktop keeps its pixels only while some of it shows: a window that covers the screen
// whole (a saver's) leaves it without a surface, so that what it draws meanwhile goes nowhere,
// and it is painted afresh when it shows again. It makes them when it is first shown or drawn on
// (platform/user/window_dc.cpp), so that a saver that covers it from the start never has them.
void KeepDesktopPixelsWhileSeen(const Scene& scene) {
  win::internal::UserState& state = State();
  win::internal::WindowObject& desktop = HeldWindow(state.desktop);
  const bool covered = std::ranges::any_of(scene.shown, &SceneWindow::coversScreen);
  state.desktopCovered = covered;
  if (covered && desktop.surface) {
    desktop.surface.reset();
    platform::ReleaseFreedMemory();
  } else if (!covered && !desktop.surface) {
    win::internal::SizeSurface(desktop);
    win::InvalidateRect(state.desktop, nullptr, win::TRUE);
  }
}

}  // namespace

std::vector<SceneWindow> VisibleTopLevelWindows() {
  std::vector<SceneWindow> windows = CurrentScene().shown;
  // Whoever asks is about to look at the pixels.
  for (SceneWindow& w : windows)
    w.surface->Settle();
  return windows;
}

void UseBackend(std::unique_ptr<Backend> backend) {
  if (backend) {
    SetScreenFormat(PrimaryScreen(backend->Monitors()));
    UseClock(backend->clock());
  } else {
    SetScreenFormat({});
    UseRealClock();
  }
  SetBackend(std::move(backend));
  // The new backend has been told nothing yet.
  if (win::internal::UserState* state = win::internal::StateIfMade()) state->told = {};
}

void HostScreenResized() {
  SetScreenFormat(PrimaryScreen(ActiveBackend().Monitors()));
  win::internal::UserState& state = State();
  win::internal::WindowObject& desktop = HeldWindow(state.desktop);
  const win::RECT old = desktop.rect;
  const win::RECT now{0, 0, win::GetSystemMetrics(win::SM_CXSCREEN),
                      win::GetSystemMetrics(win::SM_CYSCREEN)};
  if (old == now) return;
  desktop.rect = now;
  win::internal::SizeSurface(desktop);
  win::InvalidateRect(state.desktop, nullptr, win::TRUE);
  // Moving a window sends it messages, whose handlers may make or destroy windows.
  const std::vector<win::HWND> windows = state.topLevel;
  for (win::HWND h : windows) {
    win::internal::WindowObject* w = win::internal::WindowIfAlive(h);
    if (!w) continue;
    const win::RECT& r = w->rect;
    if (r.left <= old.left && r.top <= old.top && r.right >= old.right && r.bottom >= old.bottom) {
      win::MoveWindow(h, now.left, now.top, now.right, now.bottom, win::TRUE);
    }
  }
  SceneChanged();
}

void SceneChanged() {
  State().told.stale = true;
}

void ShowHost(Backend& backend) {
  win::internal::UserState& state = State();
  auto& told = state.told;
  if (told.stale || told.active != state.active) {
    told.stale = false;
    told.active = state.active;
    Scene scene = CurrentScene();
    KeepDesktopPixelsWhileSeen(scene);
    backend.Present(scene);
  }
  const bool cursorShown = state.cursorShown >= 0;
  if (!told.cursorTold || told.cursor != state.cursorShape || told.cursorShown != cursorShown) {
    told.cursorTold = true;
    told.cursor = state.cursorShape;
    told.cursorShown = cursorShown;
    backend.ShowCursor(CurrentCursorImage());
  }
}

Surface ComposeScreen(WithCursor cursor) {
  // Beyond the desktop, which is the primary monitor, the other monitors show black, and so does
  // the desktop where it keeps no pixels (a window covers it whole).
  const std::shared_ptr<Surface> desktop = DesktopSurface();
  const win::RECT desktopRect = HeldWindow(State().desktop).rect;
  const win::RECT all = HaveBackend() ? VirtualScreen(ActiveBackend().Monitors()) : desktopRect;
  Surface out;
  if (desktop && all == desktopRect) {
    out = *desktop;
  } else {
    out = Surface(all.right - all.left, all.bottom - all.top);
    if (desktop) Paste(out, *desktop, desktopRect.left - all.left, desktopRect.top - all.top);
  }
  std::vector<SceneWindow> windows = VisibleTopLevelWindows();
  for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
    Paste(out, *w->surface, w->rect.left - all.left, w->rect.top - all.top);
  }
  if (cursor == WithCursor::Yes) {
    if (const CursorImage* image = CurrentCursorImage()) {
      const win::POINT at = State().cursor;
      PasteCursor(out, *image, {at.x - all.left, at.y - all.top});
    }
  }
  out.dirty = {};
  return out;
}

Surface ComposeHostScreen(WithCursor cursor) {
  return win::Magnified(ComposeScreen(cursor), HaveBackend() ? ActiveBackend().Scale() : 1);
}

std::expected<void, std::string> Screenshot(const std::string& path, WithCursor cursor) {
  return win::internal::WritePng(ComposeHostScreen(cursor), path);
}

}  // namespace platform
