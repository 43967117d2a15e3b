#include "platform/backend/sdl/internal/foreign_window.h"

#include <X11/Xlib.h>

#include <cstdio>

#include "platform/backend/sdl/internal/host_display.h"
#include "platform/backend/sdl/internal/x_failures.h"

namespace platform::sdl {

namespace {

using win::Intersection;
using win::IsEmpty;

std::string Hex(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", id);
  return text;
}

}  // namespace

// The connection on which the window's events come. SDL's own would hand them on as its events,
// and pushing those makes SDL write to a connection of its own that nobody watches: when the
// display goes away, that write would end the process before its clean-up.
struct ForeignWindow::Connection {
  ~Connection() {
    // A break found now, while the connection is still watched, is told as any other.
    if (!*broken) XSync(display, False);
    UnwatchConnection(display);
    // A broken connection is left to the system: closing it would wait for answers.
    if (!*broken) XCloseDisplay(display);
  }
  Display* display = nullptr;
  std::shared_ptr<bool> broken = std::make_shared<bool>(false);
};

ForeignWindow::ForeignWindow() = default;
ForeignWindow::ForeignWindow(ForeignWindow&&) noexcept = default;
ForeignWindow& ForeignWindow::operator=(ForeignWindow&&) noexcept = default;
ForeignWindow::~ForeignWindow() = default;

std::expected<ForeignWindow, std::string> ForeignWindow::Attach(SDL_Window* anchor,
                                                                const GivenWindow& given,
                                                                std::function<void()> broke,
                                                                int scale) {
  auto host = HostWindowOf(anchor);
  if (!host)
    return std::unexpected(std::string("a given window is drawn into only on an X display"));
  ForeignWindow w;
  w.scale_ = scale;
  w.displayName_ = DisplayString(host->display);
  const std::string& displayName = w.displayName_;
  Display* display = XOpenDisplay(displayName.c_str());
  if (!display) return std::unexpected("cannot open the display \"" + displayName + "\"");
  w.connection_ = std::make_unique<Connection>();
  w.connection_->display = display;
  // A refused request (the window has gone) is let be: its DestroyNotify tells.
  WatchConnection(display, {nullptr, [broken = w.connection_->broken, broke] {
                              *broken = true;
                              if (broke) broke();
                            }});
  w.window_ = given.kind == GivenWindow::Kind::Root
                  ? static_cast<std::uint32_t>(DefaultRootWindow(display))
                  : given.id;
  // Asked first, so that a window that goes after its size was read is still heard of.
  XSelectInput(display, w.window_, StructureNotifyMask | ExposureMask);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, w.window_, &attributes)) {
    return std::unexpected("there is no window " + Hex(w.window_) + " on the display \"" +
                           displayName + "\"");
  }
  w.width_ = attributes.width;
  w.height_ = attributes.height;
  return w;
}

ForeignWindow::Change ForeignWindow::TakeEvents() {
  Display* display = connection_->display;
  Change change = Change::Nothing;
  while (!*connection_->broken && XPending(display) > 0) {
    XEvent e;
    XNextEvent(display, &e);
    if (e.xany.window != window_) continue;
    switch (e.type) {
      case ConfigureNotify:
        if (e.xconfigure.width == width_ && e.xconfigure.height == height_) break;
        width_ = e.xconfigure.width;
        height_ = e.xconfigure.height;
        redraw_ = true;
        if (change == Change::Nothing) change = Change::Resized;
        break;
      case DestroyNotify:
        change = Change::Gone;
        break;
      case Expose:
        redraw_ = true;
        break;
      default:
        break;
    }
  }
  return change;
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
  // At scale 1 the surface's pixels move into the shared image; magnified, they stay, and the
  // image holds their magnified copy.
  const int n = scale_;
  const bool stale =
      n == 1 ? s.store != shared_
             : shared_ && (shared_->width() != s.width * n || shared_->height() != s.height * n);
  if (canShare_ && (!shared_ || stale)) {
    // The image of the surface shown before (of the window's old size) goes first.
    shared_.reset();
    shared_ = ShmImage::Create(displayName_, window_, s.width * n, s.height * n);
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

}  // namespace platform::sdl
