#include "platform/backend/x11/internal/foreign_window.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace platform::x11 {

namespace {

using win::Intersection;
using win::IsEmpty;

std::string Hex(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", id);
  return text;
}

}  // namespace

ForeignWindow::ForeignWindow() = default;
ForeignWindow::ForeignWindow(ForeignWindow&&) noexcept = default;
ForeignWindow& ForeignWindow::operator=(ForeignWindow&&) noexcept = default;
ForeignWindow::~ForeignWindow() = default;

std::expected<ForeignWindow, std::string> ForeignWindow::Attach(Display* display,
                                                                const GivenWindow& given,
                                                                int scale) {
  ForeignWindow w;
  w.display_ = display;
  w.scale_ = scale;
  w.window_ = given.kind == GivenWindow::Kind::Root
                  ? static_cast<std::uint32_t>(DefaultRootWindow(display))
                  : given.id;
  // Asked first, so that a window that goes after its size was read is still heard of. A
  // refused request (the window has gone) is let be: its DestroyNotify tells.
  XSelectInput(display, w.window_, StructureNotifyMask | ExposureMask);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, w.window_, &attributes)) {
    return std::unexpected("there is no window " + Hex(w.window_) + " on the display \"" +
                           DisplayString(display) + "\"");
  }
  w.width_ = attributes.width;
  w.height_ = attributes.height;
  return w;
}

ForeignWindow::Change ForeignWindow::Take(const XEvent& e) {
  if (e.xany.window != window_) return Change::Nothing;
  switch (e.type) {
    case ConfigureNotify:
      if (e.xconfigure.width == width_ && e.xconfigure.height == height_) break;
      width_ = e.xconfigure.width;
      height_ = e.xconfigure.height;
      redraw_ = true;
      return Change::Resized;
    case DestroyNotify:
      return Change::Gone;
    case Expose:
      redraw_ = true;
      break;
    default:
      break;
  }
  return Change::Nothing;
}

void ForeignWindow::SetSurface(std::shared_ptr<win::Surface> surface) {
  if (surface != surface_) redraw_ = true;
  surface_ = std::move(surface);
}

bool ForeignWindow::Changed() const {
  return surface_ && (redraw_ || !IsEmpty(surface_->dirty));
}

void ForeignWindow::Present() {
  if (!surface_) return;
  win::Surface& s = *surface_;
  s.Settle();
  const int n = scale_;
  if (canShare_ && !Serves(shared_, s, n)) {
    // The image of the surface shown before (of the window's old size) goes first.
    shared_.reset();
    shared_ = ShmImage::Create(display_, window_, s.width * n, s.height * n);
    canShare_ = shared_ != nullptr;
    if (shared_ && n == 1) s.MoveInto(shared_);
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
  shownPixels_ = true;
  // Where the window reaches beyond the surface (it grew, and the surface follows), it shows
  // black.
  if (whole && (s.width * n < width_ || s.height * n < height_)) shared_->Clear();
  if (n == 1) {
    shared_->Show(part.left, part.top, part.left, part.top, part.right - part.left,
                  part.bottom - part.top);
  } else {
    shared_->ShowMagnified(s, part, n, part.left * n, part.top * n);
  }
}

}  // namespace platform::x11
