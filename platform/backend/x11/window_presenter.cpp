#include "platform/backend/x11/internal/window_presenter.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/backend/x11/internal/x_failures.h"
#include "platform/kernel/process.h"

namespace platform::x11 {

namespace {

using win::Intersection;
using win::IsEmpty;

int Width(const win::RECT& r) {
  return std::max<int>(r.right - r.left, 1);
}
int Height(const win::RECT& r) {
  return std::max<int>(r.bottom - r.top, 1);
}

// The windows' class is the desktop entry's name, so that a task bar joins them.
constexpr char kWindowClass[] = "vistrel-maker";

// The window manager's frame is left off through the Motif hints, which window managers read
// for that: flags say that decorations follow, and there are none.
struct MotifHints {
  unsigned long flags = 2, functions = 0, decorations = 0;
  long inputMode = 0;
  unsigned long status = 0;
};

}  // namespace

std::expected<WindowPresenter, std::string> WindowPresenter::Create(
    Display* display, const Atoms& atoms, win::HWND hwnd, const Placement& placement,
    const std::string& title, const win::RECT& screen, int scale, unsigned long cursor) {
  WindowPresenter p;
  p.atoms_ = &atoms;
  p.hwnd_ = hwnd;
  p.screen_ = screen;
  p.scale_ = scale;
  p.placement_ = placement;
  p.title_ = title;
  // A window that covers the screen is one of the screen's size that asks the window manager to
  // keep it full-screen.
  const win::RECT r = placement.coversScreen ? screen : p.OnHost(placement.rect);
  p.width_ = Width(r);
  p.height_ = Height(r);
  XSetWindowAttributes attributes{};
  // The window's pixels are all ours: the server paints no background before they come.
  attributes.background_pixmap = None;
  attributes.cursor = cursor;
  attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                          ButtonPressMask | ButtonReleaseMask | PointerMotionMask | FocusChangeMask;
  p.host_.display = display;
  p.host_.window = XCreateWindow(display, DefaultRootWindow(display), r.left, r.top,
                                 static_cast<unsigned>(p.width_), static_cast<unsigned>(p.height_),
                                 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWBackPixmap | CWCursor | CWEventMask, &attributes);
  if (!p.host_.window) return std::unexpected(std::string("cannot make a window"));
  p.host_.gc = XCreateGC(display, p.host_.window, 0, nullptr);

  Atom protocols[] = {atoms.wmDeleteWindow, atoms.netWmPing};
  XSetWMProtocols(display, p.host_.window, protocols, static_cast<int>(std::size(protocols)));
  MotifHints motif;
  XChangeProperty(display, p.host_.window, atoms.motifWmHints, atoms.motifWmHints, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&motif), 5);
  XClassHint classHint{const_cast<char*>(kWindowClass), const_cast<char*>(kWindowClass)};
  XSetClassHint(display, p.host_.window, &classHint);
  XWMHints wmHints{};
  wmHints.flags = InputHint | StateHint;
  wmHints.input = True;
  wmHints.initial_state = NormalState;
  XSetWMHints(display, p.host_.window, &wmHints);
  const long pid = getpid();
  XChangeProperty(display, p.host_.window, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  const Atom type = atoms.netWmWindowTypeNormal;
  XChangeProperty(display, p.host_.window, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  p.SetSizeHints(r);
  p.title_.clear();
  p.SetTitle(title);
  if (placement.coversScreen) p.states_.push_back(atoms.netWmStateFullscreen);
  if (placement.topmost) p.states_.push_back(atoms.netWmStateAbove);
  if (!p.states_.empty()) SetStates(display, atoms, p.host_.window, p.states_);
  XMapRaised(display, p.host_.window);
  return p;
}

WindowPresenter::HostWindow::HostWindow(HostWindow&& other) noexcept
    : display(other.display),
      window(std::exchange(other.window, 0)),
      gc(std::exchange(other.gc, nullptr)) {}

WindowPresenter::HostWindow& WindowPresenter::HostWindow::operator=(HostWindow&& other) noexcept {
  std::swap(display, other.display);
  std::swap(window, other.window);
  std::swap(gc, other.gc);
  return *this;
}

WindowPresenter::HostWindow::~HostWindow() {
  if (!window || BrokenConnection(display)) return;
  if (gc) XFreeGC(display, static_cast<GC>(gc));
  XDestroyWindow(display, window);
}

void WindowPresenter::SetSizeHints(const win::RECT& onHost) {
  // The window stands where and as large as the window system puts it.
  XSizeHints hints{};
  hints.flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize;
  hints.x = onHost.left;
  hints.y = onHost.top;
  hints.width = hints.min_width = hints.max_width = Width(onHost);
  hints.height = hints.min_height = hints.max_height = Height(onHost);
  XSetWMNormalHints(host_.display, host_.window, &hints);
}

void WindowPresenter::AskState(unsigned long state, bool on) {
  std::erase(states_, state);
  if (on) states_.push_back(state);
  if (mapped_) {
    x11::AskState(host_.display, *atoms_, host_.window, state,
                  on ? StateChange::Add : StateChange::Remove);
  } else {
    SetStates(host_.display, *atoms_, host_.window, states_);
  }
}

void WindowPresenter::Apply(const WindowAction& action) {
  const Placement& p = action.placement;
  switch (action.kind) {
    case WindowAction::Kind::Create:
    case WindowAction::Kind::Destroy:
      break;
    case WindowAction::Kind::Show:
      XMapRaised(host_.display, host_.window);
      shown_ = true;
      redraw_ = true;
      break;
    case WindowAction::Kind::Hide:
      XWithdrawWindow(host_.display, host_.window, DefaultScreen(host_.display));
      shown_ = false;
      mapped_ = false;
      break;
    case WindowAction::Kind::Move: {
      const win::RECT r = OnHost(p.rect);
      SetSizeHints({r.left, r.top, r.left + width_, r.top + height_});
      XMoveWindow(host_.display, host_.window, r.left, r.top);
      break;
    }
    case WindowAction::Kind::Resize: {
      const win::RECT r = OnHost(p.rect);
      width_ = Width(r);
      height_ = Height(r);
      SetSizeHints(r);
      XResizeWindow(host_.display, host_.window, static_cast<unsigned>(width_),
                    static_cast<unsigned>(height_));
      redraw_ = true;
      break;
    }
    case WindowAction::Kind::Fullscreen:
      AskState(atoms_->netWmStateFullscreen, p.coversScreen);
      if (p.coversScreen) {
        width_ = Width(screen_);
        height_ = Height(screen_);
        SetSizeHints(screen_);
        XMoveResizeWindow(host_.display, host_.window, screen_.left, screen_.top,
                          static_cast<unsigned>(width_), static_cast<unsigned>(height_));
      }
      redraw_ = true;
      break;
    case WindowAction::Kind::Topmost:
      AskState(atoms_->netWmStateAbove, p.topmost);
      break;
    case WindowAction::Kind::Raise:
      XRaiseWindow(host_.display, host_.window);
      break;
  }
  placement_ = p;
}

void WindowPresenter::Activate() {
  // The stacking is the window system's, which the follower keeps; a window manager gives the
  // keyboard where the program asks through _NET_ACTIVE_WINDOW.
  XEvent ask{};
  ask.xclient.type = ClientMessage;
  ask.xclient.window = host_.window;
  ask.xclient.message_type = atoms_->netActiveWindow;
  ask.xclient.format = 32;
  ask.xclient.data.l[0] = 1;  // from an application
  ask.xclient.data.l[1] = CurrentTime;
  XSendEvent(host_.display, DefaultRootWindow(host_.display), False,
             SubstructureNotifyMask | SubstructureRedirectMask, &ask);
  if (!shown_) return;
  // The keyboard can go only to a window that is mapped.
  if (mapped_) {
    XSetInputFocus(host_.display, host_.window, RevertToParent, CurrentTime);
  } else {
    focusWhenMapped_ = true;
  }
}

void WindowPresenter::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  // The titles are UTF-8: _NET_WM_NAME carries them for window managers that read it, WM_NAME
  // for the others.
  const auto* bytes = reinterpret_cast<const unsigned char*>(title_.data());
  const int length = static_cast<int>(title_.size());
  XChangeProperty(host_.display, host_.window, atoms_->netWmName, atoms_->utf8String, 8,
                  PropModeReplace, bytes, length);
  XChangeProperty(host_.display, host_.window, XA_WM_NAME, atoms_->utf8String, 8, PropModeReplace,
                  bytes, length);
}

void WindowPresenter::SetCursor(unsigned long cursor) {
  XDefineCursor(host_.display, host_.window, cursor);
}

bool WindowPresenter::Take(const XEvent& e) {
  if (e.xany.window != host_.window) return false;
  switch (e.type) {
    case MapNotify:
      mapped_ = true;
      redraw_ = true;
      if (focusWhenMapped_)
        XSetInputFocus(host_.display, host_.window, RevertToParent, CurrentTime);
      focusWhenMapped_ = false;
      break;
    case UnmapNotify:
      mapped_ = false;
      break;
    case Expose:
      // An exposure from before the last whole presentation was painted over by it.
      if (e.xexpose.serial >= wholeShownAt_) redraw_ = true;
      break;
    case ConfigureNotify:
      if (e.xconfigure.width != width_ || e.xconfigure.height != height_) redraw_ = true;
      width_ = e.xconfigure.width;
      height_ = e.xconfigure.height;
      break;
    default:
      break;
  }
  return true;
}

std::shared_ptr<ShmImage> WindowPresenter::SourceShownDirectly(win::Surface& s) {
  if (scale_ != 1 || !shared_ || !Serves(shared_, s, 1) || s.putOff.empty()) return nullptr;
  win::Surface& source = *s.putOff.back().source;
  if (auto image = std::dynamic_pointer_cast<ShmImage>(source.store)) {
    return image->On(host_.display) ? image : nullptr;
  }
  // A source shown again, as a picture held still while it moves is, goes into memory shared
  // with the server, which reads it from there from now on; one shown once is copied as before.
  const bool again = &source == lastSource_;
  lastSource_ = &source;
  if (!again || source.store) return nullptr;
  std::shared_ptr<ShmImage> image =
      ShmImage::Create(host_.display, host_.window, source.width, source.height);
  if (!image) return nullptr;
  source.MoveInto(image);
  return image;
}

bool WindowPresenter::Changed() const {
  // Pixels put into a window that is not mapped are lost: the window shows them once it is.
  if (!shown_ || !mapped_ || !surface_) return false;
  return redraw_ || !IsEmpty(surface_->dirty);
}

win::RECT WindowPresenter::OnHost(const win::RECT& r) const {
  const int n = scale_;
  return {r.left * n + screen_.left, r.top * n + screen_.top, r.right * n + screen_.left,
          r.bottom * n + screen_.top};
}

void WindowPresenter::Send(const win::Surface& s, const win::RECT& part, int toX, int toY) {
  const int n = scale_;
  const int width = (part.right - part.left) * n, height = (part.bottom - part.top) * n;
  std::vector<std::uint32_t> magnified;
  const std::uint32_t* from = s.Row(0);
  int pitch = s.width, imageHeight = s.height, fromX = part.left, fromY = part.top;
  if (n > 1) {
    magnified.resize(static_cast<std::size_t>(width) * height);
    win::MagnifyInto(s, part, n, magnified.data(), static_cast<std::size_t>(width));
    from = magnified.data();
    pitch = width;
    imageHeight = height;
    fromX = fromY = 0;
  }
  const int screen = DefaultScreen(host_.display);
  XImage* image =
      XCreateImage(host_.display, DefaultVisual(host_.display, screen),
                   static_cast<unsigned>(DefaultDepth(host_.display, screen)), ZPixmap, 0,
                   reinterpret_cast<char*>(const_cast<std::uint32_t*>(from)),
                   static_cast<unsigned>(pitch), static_cast<unsigned>(imageHeight), 32, pitch * 4);
  if (!image) return;
  XPutImage(host_.display, host_.window, static_cast<GC>(host_.gc), image, fromX, fromY, toX, toY,
            static_cast<unsigned>(width), static_cast<unsigned>(height));
  // The pixels are the surface's, not the image's.
  image->data = nullptr;
  XDestroyImage(image);
}

void WindowPresenter::Present() {
  if (!shown_ || !mapped_ || !surface_) return;
  win::Surface& s = *surface_;
  // The last put-off copy is shown from its source where that is shared with the server; it
  // goes on waiting in the surface, and the rest comes from the window's own image.
  const std::shared_ptr<ShmImage> source = SourceShownDirectly(s);
  if (source) {
    s.SettleButLast();
  } else {
    s.Settle();
  }
  // A window that covers the screen shows the part of itself that lies on the screen: window
  // pixel (x, y) is surface pixel (x, y) + offset.
  win::POINT offset{};
  if (placement_.coversScreen) offset = {-placement_.rect.left, -placement_.rect.top};
  const int n = scale_;
  if (canShare_ && !Serves(shared_, s, n)) {
    shared_.reset();
    shared_ = ShmImage::Create(host_.display, host_.window, s.width * n, s.height * n);
    canShare_ = shared_ != nullptr;
    if (shared_ && n == 1) {
      s.MoveInto(shared_);
      // The window's own pixels, a screen's worth for a window that covers it, are in the shared
      // image now.
      ReleaseFreedMemory();
    }
    redraw_ = true;
  }
  // The part of the surface the window shows, in the surface's pixels.
  const win::RECT shown{offset.x, offset.y, offset.x + (width_ + n - 1) / n,
                        offset.y + (height_ + n - 1) / n};
  const bool whole = redraw_;
  redraw_ = false;
  const win::RECT part =
      Intersection(whole ? s.Bounds() : s.dirty, Intersection(shown, s.Bounds()));
  s.dirty = {};
  // Where the window reaches beyond its surface, it shows black.
  const bool beyond =
      shown.left < 0 || shown.top < 0 || shown.right > s.width || shown.bottom > s.height;
  if (whole && beyond) {
    XSetForeground(host_.display, static_cast<GC>(host_.gc), 0);
    XFillRectangle(host_.display, host_.window, static_cast<GC>(host_.gc), 0, 0,
                   static_cast<unsigned>(width_), static_cast<unsigned>(height_));
  }
  if (IsEmpty(part)) return;
  shownPixels_ = true;
  if (whole) wholeShownAt_ = NextRequest(host_.display);
  // Where the part goes in the window, in the host's pixels.
  const int toX = (part.left - offset.x) * n, toY = (part.top - offset.y) * n;
  if (source) {
    const win::PutOffCopy& last = s.putOff.back();
    const std::vector<win::RECT> around = win::Difference(part, last.area);
    for (std::size_t i = 0; i < around.size(); ++i) {
      const win::RECT& r = around[i];
      const auto report = i + 1 == around.size() ? ShmImage::Report::Yes : ShmImage::Report::No;
      shared_->Show(r.left, r.top, r.left - offset.x, r.top - offset.y, r.right - r.left,
                    r.bottom - r.top, report);
    }
    const win::RECT r = Intersection(part, last.area);
    source->ShowIn(host_.window, host_.gc, r.left + last.shiftX, r.top + last.shiftY,
                   r.left - offset.x, r.top - offset.y, r.right - r.left, r.bottom - r.top);
  } else if (!shared_) {
    Send(s, part, toX, toY);
  } else if (n == 1) {
    shared_->Show(part.left, part.top, toX, toY, part.right - part.left, part.bottom - part.top);
  } else {
    shared_->ShowMagnified(s, part, n, toX, toY);
  }
}

}  // namespace platform::x11
