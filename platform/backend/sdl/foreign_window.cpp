#include "platform/backend/sdl/foreign_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>

namespace platform::sdl {

namespace {

using win::internal::Intersection;
using win::internal::IsEmpty;

std::string Hex(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", id);
  return text;
}

}  // namespace

std::expected<ForeignWindow, std::string> ForeignWindow::Attach(SDL_Window* anchor,
                                                                const GivenWindow& given) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(anchor, &info) || info.subsystem != SDL_SYSWM_X11) {
    return std::unexpected(std::string("a given window is drawn into only on an X display"));
  }
  Display* display = info.info.x11.display;
  ForeignWindow w;
  w.displayName_ = DisplayString(display);
  w.window_ = given.kind == GivenWindow::Kind::Root
                  ? static_cast<std::uint32_t>(DefaultRootWindow(display))
                  : given.id;
  // Asked first, so that a window that goes after its size was read is still heard of.
  XSelectInput(display, w.window_, StructureNotifyMask | ExposureMask);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, w.window_, &attributes)) {
    return std::unexpected("there is no window " + Hex(w.window_) + " on the display \"" +
                           w.displayName_ + "\"");
  }
  w.width_ = attributes.width;
  w.height_ = attributes.height;
  // What happens to the window comes as X events that SDL hands on.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return w;
}

ForeignWindow::Change ForeignWindow::Take(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return Change::Nothing;
  const XEvent& e = message.msg.x11.event;
  if (e.xany.window != window_) return Change::Nothing;
  switch (e.type) {
    case ConfigureNotify:
      if (e.xconfigure.width == width_ && e.xconfigure.height == height_) return Change::Nothing;
      width_ = e.xconfigure.width;
      height_ = e.xconfigure.height;
      redraw_ = true;
      return Change::Resized;
    case DestroyNotify:
      return Change::Gone;
    case Expose:
      redraw_ = true;
      return Change::Nothing;
    default:
      return Change::Nothing;
  }
}

void ForeignWindow::SetSurface(std::shared_ptr<win::internal::Surface> surface) {
  if (surface != surface_) redraw_ = true;
  surface_ = std::move(surface);
}

bool ForeignWindow::Changed() const {
  return surface_ && (redraw_ || !IsEmpty(surface_->dirty));
}

void ForeignWindow::Present() {
  if (!surface_) return;
  win::internal::Surface& s = *surface_;
  s.Settle();
  if (canShare_ && (!shared_ || s.store != shared_)) {
    shared_ = ShmImage::Create(displayName_, window_, s.width, s.height);
    canShare_ = shared_ != nullptr;
    if (shared_) s.MoveInto(shared_);
    // Without an image shared with the server, nothing can be shown: said once, and the run
    // goes on until the host ends it.
    if (!shared_) {
      std::fprintf(stderr,
                   "vistrel: cannot draw into the window %s: the X server shares no memory with "
                   "us (MIT-SHM) or its pixels are not 32-bit 0x00RRGGBB\n",
                   Hex(window_).c_str());
    }
    redraw_ = true;
  }
  const bool whole = redraw_;
  redraw_ = false;
  const win::RECT part = whole ? s.Bounds() : Intersection(s.dirty, s.Bounds());
  s.dirty = {};
  if (!shared_) return;
  // Where the window reaches beyond the surface (it grew, and the surface follows), it shows
  // black.
  if (whole && (s.width < width_ || s.height < height_)) shared_->Clear();
  shared_->Show(part.left, part.top, part.left, part.top, part.right - part.left,
                part.bottom - part.top);
}

}  // namespace platform::sdl
