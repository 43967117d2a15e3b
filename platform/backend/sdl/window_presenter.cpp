#include "platform/backend/sdl/window_presenter.h"

#include <algorithm>
#include <cstdio>

namespace platform::sdl {

namespace {

using win::internal::Intersection;
using win::internal::IsEmpty;

int Width(const win::RECT& r) {
  return std::max<int>(r.right - r.left, 1);
}
int Height(const win::RECT& r) {
  return std::max<int>(r.bottom - r.top, 1);
}

SDL_Rect ToSdl(const win::RECT& r) {
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace

std::expected<WindowPresenter, std::string> WindowPresenter::Create(win::HWND hwnd,
                                                                    const Placement& placement,
                                                                    const std::string& title,
                                                                    const win::RECT& screen) {
  WindowPresenter p;
  p.hwnd_ = hwnd;
  p.screen_ = screen;
  p.placement_ = placement;
  p.title_ = title;
  // Made hidden and shown once its renderer exists: a renderer that needs other window
  // properties makes SDL create the window again, which then happens out of sight.
  Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
  if (placement.coversScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (placement.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  win::RECT r = placement.coversScreen ? screen : p.OnHost(placement.rect);
  p.window_.reset(SDL_CreateWindow(title.c_str(), r.left, r.top, Width(r), Height(r), flags));
  if (!p.window_) return std::unexpected(std::string("cannot make a window: ") + SDL_GetError());
  // No vsync: presenting must never hold up the program's only thread.
  p.renderer_.reset(SDL_CreateRenderer(p.window_.get(), -1, 0));
  if (!p.renderer_) {
    return std::unexpected(std::string("cannot draw in a window: ") + SDL_GetError());
  }
  SDL_ShowWindow(p.window_.get());
  return p;
}

win::POINT WindowPresenter::Origin() const {
  int x = 0, y = 0;
  SDL_GetWindowPosition(window_.get(), &x, &y);
  return {x - screen_.left, y - screen_.top};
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
      SDL_SetWindowSize(w, Width(p.rect), Height(p.rect));
      redraw_ = true;
      break;
    case WindowAction::Kind::Fullscreen:
      SDL_SetWindowFullscreen(w, p.coversScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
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

void WindowPresenter::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_.get(), title_.c_str());
}

bool WindowPresenter::Changed() const {
  if (!shown_ || !surface_) return false;
  return redraw_ || !IsEmpty(surface_->dirty) || textureWidth_ != surface_->width ||
         textureHeight_ != surface_->height;
}

bool WindowPresenter::FitTexture() {
  const win::internal::Surface& s = *surface_;
  // The size is kept even when SDL refuses it, so that the same size is not tried again.
  textureWidth_ = s.width;
  textureHeight_ = s.height;
  texture_.reset();
  if (s.width <= 0 || s.height <= 0) return false;
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_XRGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, s.width, s.height));
  if (!texture_) {
    if (!textureFailed_) {
      std::fprintf(stderr, "vistrel: cannot show a window of %dx%d: %s\n", s.width, s.height,
                   SDL_GetError());
    }
    textureFailed_ = true;
    return false;
  }
  return true;
}

win::RECT WindowPresenter::OnHost(const win::RECT& r) const {
  return {r.left + screen_.left, r.top + screen_.top, r.right + screen_.left,
          r.bottom + screen_.top};
}

void WindowPresenter::Present() {
  if (!shown_ || !surface_) return;
  win::internal::Surface& s = *surface_;
  win::RECT dirty = Intersection(s.dirty, s.Bounds());
  if (textureWidth_ != s.width || textureHeight_ != s.height) {
    if (FitTexture()) dirty = s.Bounds();
  }
  if (texture_ && !IsEmpty(dirty)) {
    SDL_Rect area = ToSdl(dirty);
    SDL_UpdateTexture(texture_.get(), &area, s.Row(dirty.top) + dirty.left,
                      s.width * static_cast<int>(sizeof(std::uint32_t)));
  }
  s.dirty = {};

  SDL_Renderer* r = renderer_.get();
  SDL_SetRenderDrawColor(r, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(r);
  if (texture_) {
    // A window that covers the screen shows the part of itself that lies on the screen.
    win::RECT part = s.Bounds();
    if (placement_.coversScreen) {
      win::RECT onScreen{-placement_.rect.left, -placement_.rect.top,
                         screen_.right - screen_.left - placement_.rect.left,
                         screen_.bottom - screen_.top - placement_.rect.top};
      part = Intersection(onScreen, s.Bounds());
    }
    SDL_Rect from = ToSdl(part);
    SDL_Rect to{0, 0, from.w, from.h};
    SDL_RenderCopy(r, texture_.get(), &from, &to);
  }
  SDL_RenderPresent(r);
  redraw_ = false;
}

}  // namespace platform::sdl
