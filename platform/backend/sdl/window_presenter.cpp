#include "platform/backend/sdl/internal/window_presenter.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/backend/sdl/internal/host_display.h"
#include "platform/kernel/process.h"

namespace platform::sdl {

namespace {

using win::Intersection;
using win::IsEmpty;

// At least 1, so that SDL is given a positive size even for an empty rectangle: left 10 and right
// 10 give 1, not 0.
int Width(const win::RECT& r) {
  return std::max<int>(r.right - r.left, 1);
}
int Height(const win::RECT& r) {
  return std::max<int>(r.bottom - r.top, 1);
}

}  // namespace

std::expected<WindowPresenter, std::string> WindowPresenter::Create(win::HWND hwnd,
                                                                    const Placement& placement,
                                                                    const std::string& title,
                                                                    const win::RECT& screen,
                                                                    int scale) {
  WindowPresenter p;
  p.hwnd_ = hwnd;
  p.screen_ = screen;
  p.scale_ = scale;
  p.placement_ = placement;
  p.title_ = title;
  // A window that covers the screen is a borderless one of the screen's size that asks the window
  // manager to keep it full-screen: SDL's own fullscreen state would wait up to 100 ms, in 10 ms
  // sleeps, for a window manager to answer, on showing the window and again on hiding it.
  Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
  if (placement.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  win::RECT r = placement.coversScreen ? screen : p.OnHost(placement.rect);
  p.window_.reset(SDL_CreateWindow(title.c_str(), r.left, r.top, Width(r), Height(r), flags));
  if (!p.window_) return std::unexpected(std::string("cannot make a window: ") + SDL_GetError());
  if (placement.coversScreen) AskFullscreen(p.window_.get(), FullscreenState::On);
  SDL_ShowWindow(p.window_.get());
  return p;
}

win::POINT WindowPresenter::Origin() const {
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_.get(), &x, &y);
  // The reverse of OnHost: with the screen's corner at host (1920, 0), a window at host (2000, 50)
  // has its origin at (80, 50).
  return {x - screen_.left, y - screen_.top};
}

bool WindowPresenter::OnEdge(int x, int y) const {
  int width = 0, height = 0;
  SDL_GetWindowSize(window_.get(), &width, &height);
  // The last column is width - 1: in a window 100 wide, x = 99 is on the edge and x = 98 is not.
  return x <= 0 || y <= 0 || x >= width - 1 || y >= height - 1;
}

void WindowPresenter::Apply(const WindowAction& action) {
  const Placement& p = action.placement;
  SDL_Window* w = window_.get();
  switch (action.kind) {
    case WindowAction::Kind::Create:
    case WindowAction::Kind::Destroy:
      break;
    case WindowAction::Kind::Show:
      SDL_ShowWindow(w);
      shown_ = true;
      redraw_ = true;
      break;
    case WindowAction::Kind::Hide:
      SDL_HideWindow(w);
      shown_ = false;
      break;
    case WindowAction::Kind::Move:
      SDL_SetWindowPosition(w, OnHost(p.rect).left, OnHost(p.rect).top);
      break;
    case WindowAction::Kind::Resize:
      SDL_SetWindowSize(w, Width(p.rect) * scale_, Height(p.rect) * scale_);
      redraw_ = true;
      break;
    case WindowAction::Kind::Fullscreen:
      AskFullscreen(w, p.coversScreen ? FullscreenState::On : FullscreenState::Off);
      if (p.coversScreen) {
        SDL_SetWindowPosition(w, screen_.left, screen_.top);
        SDL_SetWindowSize(w, Width(screen_), Height(screen_));
      }
      redraw_ = true;
      break;
    case WindowAction::Kind::Topmost:
      SDL_SetWindowAlwaysOnTop(w, p.topmost ? SDL_TRUE : SDL_FALSE);
      break;
    case WindowAction::Kind::Raise:
      SDL_RaiseWindow(w);
      break;
  }
  placement_ = p;
}

void WindowPresenter::Activate() {
  SDL_RaiseWindow(window_.get());
  // X refuses the keyboard to a window that is not viewable, so a hidden one does not ask for it.
  if (shown_) SDL_SetWindowInputFocus(window_.get());
}

void WindowPresenter::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_.get(), title_.c_str());
}

bool WindowPresenter::Changed() const {
  if (!shown_ || !surface_) return false;
  return redraw_ || !IsEmpty(surface_->dirty);
}

win::RECT WindowPresenter::OnHost(const win::RECT& r) const {
  const int n = scale_;
  return {r.left * n + screen_.left, r.top * n + screen_.top, r.right * n + screen_.left,
          r.bottom * n + screen_.top};
}

void WindowPresenter::Present() {
  if (!shown_ || !surface_) return;
  win::Surface& s = *surface_;
  s.Settle();
  // A window that covers the screen shows the part of itself that lies on the screen: window
  // pixel (x, y) is surface pixel (x, y) + offset.
  win::POINT offset{};
  if (placement_.coversScreen) offset = {-placement_.rect.left, -placement_.rect.top};
  int width = 0, height = 0;
  SDL_GetWindowSize(window_.get(), &width, &height);
  // At scale 1 the surface's pixels move into the shared image; magnified, they stay, and the
  // image holds their magnified copy.
  const int n = scale_;
  const bool stale =
      n == 1 ? s.store != shared_
             : shared_ && (shared_->width() != s.width * n || shared_->height() != s.height * n);
  if (canShare_ && (!shared_ || stale)) {
    shared_ = ShmImage::Create(window_.get(), s.width * n, s.height * n);
    canShare_ = shared_ != nullptr;
    if (shared_ && n == 1) {
      s.MoveInto(shared_);
      // The window's own pixels, a screen's worth for a window that covers it, are in the shared
      // image now.
      ReleaseFreedMemory();
    }
    redraw_ = true;
  }
  // Without shared pixels, the host window's pixel surface, made again by SDL whenever the
  // window's size changed.
  SDL_Surface* host = shared_ ? nullptr : SDL_GetWindowSurface(window_.get());
  if (!shared_ && !host) {
    s.dirty = {};
    return;
  }
  if (host) {
    width = host->w;
    height = host->h;
  }
  // The part of the surface the window shows, in the surface's pixels.
  win::RECT shown{offset.x, offset.y, offset.x + (width + n - 1) / n,
                  offset.y + (height + n - 1) / n};
  const bool whole = redraw_;
  redraw_ = false;
  win::RECT part = Intersection(whole ? s.Bounds() : s.dirty, Intersection(shown, s.Bounds()));
  s.dirty = {};
  // Where the part goes in the window, in the host's pixels.
  SDL_Rect to{(part.left - offset.x) * n, (part.top - offset.y) * n, (part.right - part.left) * n,
              (part.bottom - part.top) * n};
  if (shared_) {
    // Where the window reaches beyond its surface, it shows black.
    const bool beyond =
        shown.left < 0 || shown.top < 0 || shown.right > s.width || shown.bottom > s.height;
    if (whole && beyond) shared_->Clear();
    if (n == 1) {
      shared_->Show(part.left, part.top, to.x, to.y, to.w, to.h);
    } else {
      shared_->ShowMagnified(s, part, n, to.x, to.y);
    }
    return;
  }
  if (whole) SDL_FillRect(host, nullptr, 0);
  // The last pixels of a magnified part may reach beyond the window.
  to.w = std::min(to.w, host->w - to.x);
  to.h = std::min(to.h, host->h - to.y);
  if (!IsEmpty(part) && to.w > 0 && to.h > 0 && SDL_LockSurface(host) == 0) {
    const std::uint32_t* from = s.Row(part.top) + part.left;
    int fromPitch = s.width;
    std::vector<std::uint32_t> magnified;
    if (n > 1) {
      fromPitch = (part.right - part.left) * n;
      magnified.resize(static_cast<std::size_t>(fromPitch) * (part.bottom - part.top) * n);
      win::MagnifyInto(s, part, n, magnified.data(), static_cast<std::size_t>(fromPitch));
      from = magnified.data();
    }
    auto* bytes = static_cast<std::uint8_t*>(host->pixels) + to.y * host->pitch +
                  to.x * host->format->BytesPerPixel;
    SDL_ConvertPixels(to.w, to.h, SDL_PIXELFORMAT_XRGB8888, from,
                      fromPitch * static_cast<int>(sizeof(std::uint32_t)), host->format->format,
                      bytes, host->pitch);
    SDL_UnlockSurface(host);
  }
  // Only what changed goes to the display.
  if (whole) {
    SDL_UpdateWindowSurface(window_.get());
  } else if (!IsEmpty(part)) {
    SDL_UpdateWindowSurfaceRects(window_.get(), &to, 1);
  }
}

}  // namespace platform::sdl
