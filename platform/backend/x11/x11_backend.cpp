#include "platform/backend/x11/x11_backend.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/backend/x11/internal/cursor_cache.h"
#include "platform/backend/x11/internal/foreign_window.h"
#include "platform/backend/x11/internal/frame_pacing.h"
#include "platform/backend/x11/internal/key_map.h"
#include "platform/backend/x11/internal/shm_image.h"
#include "platform/backend/x11/internal/sound_output.h"
#include "platform/backend/x11/internal/window_follower.h"
#include "platform/backend/x11/internal/window_presenter.h"
#include "platform/backend/x11/internal/x_display.h"
#include "platform/backend/x11/internal/x_failures.h"
#include "platform/host/display_scale.h"
#include "platform/host/end_signals.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/process.h"

namespace platform {

namespace {

// Window managers move the keyboard between windows in steps. The keyboard may take this long
// to reach the window we asked to activate, and may be away from all our windows this long
// before the window system hears that it left.
constexpr std::uint32_t kFocusSettleMs = 250;

// The connection is read at least this often while the program runs.
constexpr std::uint32_t kReadAtLeastEveryMs = 20;

std::optional<MouseButton> ButtonOf(unsigned int button) {
  switch (button) {
    case Button1:
      return MouseButton::Left;
    case Button2:
      return MouseButton::Middle;
    case Button3:
      return MouseButton::Right;
    default:
      return std::nullopt;
  }
}

void SayTheDisplayWentAway() {
  std::fprintf(stderr, "vistrel: the display went away\n");
}

bool Passed(std::uint32_t nowMs, std::uint32_t sinceMs, std::uint32_t ms) {
  return nowMs - sinceMs >= ms;
}

}  // namespace

struct X11Backend::Context {
  ~Context() {
    // Windows, images and cursors go while the connection is still there.
    given.reset();
    presenters.clear();
    cursors.reset();
    const bool broken = x11::BrokenConnection(display);
    // Images that the window system's surfaces still hold ask nothing more of the server.
    x11::UnwatchConnection(display);
    if (!broken) XCloseDisplay(display);
  }

  Display* display = nullptr;
  x11::Atoms atoms{};
  // The monitors in the program's coordinates, each of its pixels scale x scale of the host's;
  // the scale asked for, if one was.
  std::vector<Monitor> monitors;
  int scale = 1;
  std::optional<int> requestedScale;
  // The primary display's rectangle in the host's pixels.
  win::RECT screenOnHost;
  // The window system's windows as it last told them.
  Scene scene;
  x11::FramePacer pacer{x11::FrameMsFor(0)};
  x11::WindowFollower follower;
  std::vector<x11::WindowPresenter> presenters;
  // The window a screen-saver host gave, which then stands for the screen; no presenters then.
  std::optional<x11::ForeignWindow> given;
  // Set when the given window changed size: the memory freed since holds buffers of the old size.
  bool oldSizeFreed = false;
  x11::KeyboardTranslator keys;
  std::optional<x11::CursorCache> cursors;
  // The cursor the windows show.
  unsigned long cursor = 0;
  // Set when the connection to the display broke: the run then ends as on a termination signal,
  // and nothing more is asked of the host.
  bool displayLost = false;
  bool lossTold = false;
  EndSignalWatch endSignals;
  bool windowsStale = true;
  // Host events are taken at most once a millisecond (the program pumps many times in a row
  // while it works), and always on the first pump after a wait, which may have ended on one.
  std::optional<std::uint32_t> eventsTakenAt;
  // When the connection was last read.
  std::optional<std::uint32_t> readAt;
  // The buttons the window system was told are down (left, right, middle).
  bool buttonsDown[3] = {};

  // The window system's active window when last told, and when we last asked the host to
  // give it the keyboard or did what may move the keyboard elsewhere.
  win::HWND activated;
  std::optional<std::uint32_t> activationAskedAt;
  // Our X window that has the keyboard, as the server last said; 0 for none of ours.
  unsigned long keyboardWindow = 0;
  // Our window that has the keyboard, as the window system was last told; none told yet.
  std::optional<win::HWND> reportedFocus;
  std::optional<std::uint32_t> focusAwaySince;

  x11::WindowPresenter* Find(win::HWND hwnd) {
    auto p = std::find_if(presenters.begin(), presenters.end(),
                          [&](const x11::WindowPresenter& w) { return w.hwnd() == hwnd; });
    return p == presenters.end() ? nullptr : &*p;
  }
  x11::WindowPresenter* FindByWindow(unsigned long window) {
    auto p = std::find_if(presenters.begin(), presenters.end(),
                          [&](const x11::WindowPresenter& w) { return w.window() == window; });
    return p == presenters.end() ? nullptr : &*p;
  }

  // Whether the display went away; the first time, says so and asks the program to end.
  bool Lost(InputSink& sink) {
    if (displayLost && !lossTold) {
      lossTold = true;
      SayTheDisplayWentAway();
      sink.EndRequest();
    }
    return displayLost;
  }
  void Follow();
  void TakeEvents(std::uint32_t now, InputSink& sink);
  void Handle(const XEvent& e, InputSink& sink);
  // A point of the root window in the program's screen coordinates.
  win::POINT OnScreen(int rootX, int rootY) const {
    return ToProgram(win::POINT{rootX - screenOnHost.left, rootY - screenOnHost.top}, scale);
  }
  void UpdateFocus(std::uint32_t now, InputSink& sink);
  // The screen is the given window, at its present size.
  void TakeGivenWindowSize() {
    monitors = {{{0, 0, given->width(), given->height()}, 32}};
    screenOnHost = monitors[0].rect;
  }
  bool PresentWaiting() const {
    if (given) return given->Changed();
    return std::any_of(presenters.begin(), presenters.end(),
                       [](const x11::WindowPresenter& p) { return p.Changed(); });
  }
  void PresentIfDue();
};

void X11Backend::Context::Follow() {
  windowsStale = false;
  const std::vector<SceneWindow> visible = x11::OnHostMonitors(scene.shown, monitors);
  if (given) {
    // Front first: the first window that covers the screen is what the given window shows.
    auto front = std::find_if(visible.begin(), visible.end(),
                              [](const SceneWindow& v) { return v.coversScreen; });
    given->SetSurface(front == visible.end() ? nullptr : front->surface);
    return;
  }
  auto exists = [&](win::HWND h) {
    return std::find(scene.hidden.begin(), scene.hidden.end(), h) != scene.hidden.end();
  };
  using Kind = x11::WindowAction::Kind;
  for (const x11::WindowAction& action : follower.Follow(visible, exists)) {
    // A window manager may give the keyboard to a window that appears or comes forward.
    if (action.kind == Kind::Create || action.kind == Kind::Show || action.kind == Kind::Raise) {
      activationAskedAt = RealClock().NowMs();
    }
    if (action.kind == Kind::Create) {
      auto v = std::find_if(visible.begin(), visible.end(),
                            [&](const SceneWindow& w) { return w.hwnd == action.hwnd; });
      auto made = x11::WindowPresenter::Create(display, atoms, action.hwnd, action.placement,
                                               v->title, screenOnHost, scale, cursor);
      if (made) {
        presenters.push_back(std::move(*made));
      } else {
        std::fprintf(stderr, "vistrel: %s\n", made.error().c_str());
      }
      continue;
    }
    if (action.kind == Kind::Destroy || action.kind == Kind::Hide) {
      // A button held over a window that goes is never reported released to us.
      std::fill(std::begin(buttonsDown), std::end(buttonsDown), false);
    }
    if (action.kind == Kind::Destroy) {
      std::erase_if(presenters,
                    [&](const x11::WindowPresenter& p) { return p.hwnd() == action.hwnd; });
      continue;
    }
    if (x11::WindowPresenter* p = Find(action.hwnd)) p->Apply(action);
  }
  for (const SceneWindow& v : visible) {
    if (x11::WindowPresenter* p = Find(v.hwnd)) {
      p->SetSurface(v.surface);
      p->SetTitle(v.title);
    }
  }
}

void X11Backend::Context::TakeEvents(std::uint32_t now, InputSink& sink) {
  // Reading the connection costs a system call even when nothing came: it is read when events
  // wait in Xlib's queue or bytes on the socket, and at least every so often for the events that
  // a round trip read from the socket into the queue beneath Xlib's.
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  if (readAt && !Passed(now, *readAt, kReadAtLeastEveryMs) &&
      XEventsQueued(display, QueuedAlready) == 0 && poll(&connection, 1, 0) <= 0) {
    return;
  }
  readAt = now;
  while (!displayLost && XPending(display) > 0) {
    XEvent e;
    XNextEvent(display, &e);
    Handle(e, sink);
  }
}

void X11Backend::Context::Handle(const XEvent& e, InputSink& sink) {
  if (x11::ShmImage::TakeAnyReport(e)) return;
  if (given) {
    switch (given->Take(e)) {
      case x11::ForeignWindow::Change::Resized:
        TakeGivenWindowSize();
        sink.ScreenResized();
        oldSizeFreed = true;
        break;
      case x11::ForeignWindow::Change::Gone:
        // The host takes its window away when it stops blanking, often before its termination
        // signal arrives: an ordinary end, as by that signal.
        sink.EndRequest();
        break;
      case x11::ForeignWindow::Change::Nothing:
        break;
    }
    return;
  }
  x11::WindowPresenter* p = nullptr;
  for (x11::WindowPresenter& w : presenters) {
    if (w.Take(e)) {
      p = &w;
      break;
    }
  }
  if (!p || e.xany.window != p->window()) return;
  switch (e.type) {
    case ClientMessage:
      if (e.xclient.message_type != atoms.wmProtocols) break;
      if (static_cast<unsigned long>(e.xclient.data.l[0]) == atoms.wmDeleteWindow) {
        sink.CloseRequest(p->hwnd());
      } else if (static_cast<unsigned long>(e.xclient.data.l[0]) == atoms.netWmPing) {
        // The window manager asks whether the program still answers.
        XEvent pong = e;
        pong.xclient.window = DefaultRootWindow(display);
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureNotifyMask | SubstructureRedirectMask, &pong);
      }
      break;
    case MotionNotify:
      sink.MouseMove(OnScreen(e.xmotion.x_root, e.xmotion.y_root).x,
                     OnScreen(e.xmotion.x_root, e.xmotion.y_root).y);
      break;
    case ButtonPress:
    case ButtonRelease: {
      std::optional<MouseButton> button = ButtonOf(e.xbutton.button);
      if (!button) break;
      const win::POINT at = OnScreen(e.xbutton.x_root, e.xbutton.y_root);
      bool& down = buttonsDown[static_cast<int>(*button)];
      // A release of a button not known to be down (pressed over a window that has gone since)
      // brings its press first, so that the click is not lost.
      if (e.type == ButtonRelease && !down) sink.Button(*button, Press::Down, at.x, at.y);
      down = e.type == ButtonPress;
      sink.Button(*button, down ? Press::Down : Press::Up, at.x, at.y);
      // A click in the active window brings the keyboard back to it when another program took
      // it, as a window manager would.
      if (down && p->hwnd() == scene.active && keyboardWindow != p->window()) p->Activate();
      break;
    }
    case KeyPress:
    case KeyRelease: {
      XKeyEvent key = e.xkey;
      // The key's first level: letters lower case, digits without Shift.
      const KeySym sym = XLookupKeysym(&key, 0);
      if (auto k = keys.Translate(sym, e.type == KeyPress ? Press::Down : Press::Up)) {
        sink.Key(k->virtualKey, k->press);
      }
      break;
    }
    case FocusIn:
      // The pointer's own focus changes, and those within a window, move no keyboard of ours.
      if (e.xfocus.detail != NotifyPointer && e.xfocus.detail != NotifyInferior) {
        keyboardWindow = p->window();
      }
      break;
    case FocusOut:
      if (e.xfocus.detail != NotifyPointer && e.xfocus.detail != NotifyInferior &&
          keyboardWindow == p->window()) {
        keyboardWindow = 0;
      }
      break;
    default:
      break;
  }
}

void X11Backend::Context::UpdateFocus(std::uint32_t now, InputSink& sink) {
  win::HWND active = scene.active;
  if (active != activated) {
    activated = active;
    if (x11::WindowPresenter* p = Find(active); p && p->shown()) {
      p->Activate();
      activationAskedAt = now;
    }
  }
  if (activationAskedAt && Passed(now, *activationAskedAt, kFocusSettleMs)) {
    activationAskedAt.reset();
  }
  x11::WindowPresenter* p = keyboardWindow ? FindByWindow(keyboardWindow) : nullptr;
  if (p) {
    focusAwaySince.reset();
    win::HWND focused = p->hwnd();
    // On its way to the window we asked for, the keyboard may pass through others of ours.
    if (activationAskedAt && focused != activated) return;
    activationAskedAt.reset();
    if (reportedFocus == focused) return;
    reportedFocus = focused;
    sink.Focus(focused);
    return;
  }
  if (!reportedFocus) return;
  if (!focusAwaySince) focusAwaySince = now;
  if (!Passed(now, *focusAwaySince, kFocusSettleMs)) return;
  reportedFocus.reset();
  focusAwaySince.reset();
  sink.FocusLost();
}

void X11Backend::Context::PresentIfDue() {
  std::uint32_t now = RealClock().NowMs();
  if (!pacer.Due(now) || !PresentWaiting()) return;
  if (windowsStale) Follow();
  // A window's first pixels hold back no presentation after them: the picture that follows its
  // first paint shortly after is shown at once.
  bool firstPixelsOnly = true;
  if (given && given->Changed()) {
    firstPixelsOnly = !given->ShownPixels();
    given->Present();
  }
  if (oldSizeFreed) {
    // The buffers of the screen's old size are gone once the first picture at the new size is
    // shown, and blocks of that size are not asked for again.
    oldSizeFreed = false;
    ReleaseFreedMemory();
  }
  for (x11::WindowPresenter& p : presenters) {
    if (!p.Changed()) continue;
    firstPixelsOnly = firstPixelsOnly && !p.ShownPixels();
    p.Present();
  }
  XFlush(display);
  if (!firstPixelsOnly) pacer.Presented(now);
}

std::expected<std::unique_ptr<X11Backend>, X11Backend::OpenFailure> X11Backend::Open(
    std::optional<int> scale, std::optional<GivenWindow> given) {
  // A write to a display connection that the server has closed is told by Xlib as a broken
  // connection, which ends the run cleanly; the signal that comes with it would end the process.
  std::signal(SIGPIPE, SIG_IGN);
  const char* name = std::getenv("DISPLAY");
  using Of = OpenFailure::Of;
  if (!name || !*name) return std::unexpected(OpenFailure{Of::Display, "DISPLAY is not set"});
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    return std::unexpected(
        OpenFailure{Of::Display, "the X display \"" + std::string(name) + "\" does not answer"});
  }
  auto c = std::make_unique<Context>();
  c->display = display;
  x11::WatchConnection(display, {nullptr, [c = c.get()] { c->displayLost = true; }});
  c->requestedScale = scale;
  if (given) {
    // The given window is the screen: none of what the program's own windows need is asked for.
    // It keeps its pixels unless a scale was asked for.
    c->scale = scale.value_or(1);
    auto attached = x11::ForeignWindow::Attach(display, *given, c->scale);
    if (!attached) return std::unexpected(OpenFailure{Of::GivenWindow, attached.error()});
    c->given = std::move(*attached);
    c->TakeGivenWindowSize();
    return std::make_unique<X11Backend>(std::move(c));
  }
  c->atoms = x11::InternAtoms(display);
  // A key held down comes as repeated presses, without a release between them.
  XkbSetDetectableAutoRepeat(display, True, nullptr);
  const std::vector<win::RECT> host = x11::HostMonitors(display);
  c->screenOnHost = host.front();
  // The window system's screen coordinates start at the primary monitor's top left corner.
  std::vector<Monitor> onHost;
  for (const win::RECT& r : host) {
    onHost.push_back({{r.left - c->screenOnHost.left, r.top - c->screenOnHost.top,
                       r.right - c->screenOnHost.left, r.bottom - c->screenOnHost.top},
                      32});
  }
  c->scale = scale.value_or(
      ChooseScale(c->screenOnHost.right - c->screenOnHost.left, x11::DesktopDpi(display)));
  c->monitors = ScaledMonitors(onHost, c->scale);
  c->cursors.emplace(display, c->scale);
  c->pacer = x11::FramePacer(x11::FrameMsFor(x11::RefreshHz(display)));
  return std::make_unique<X11Backend>(std::move(c));
}

namespace {
// A context left behind when the display went away.
X11Backend::Context* abandonedContext = nullptr;
}  // namespace

X11Backend::X11Backend(std::unique_ptr<Context> context) : context_(std::move(context)) {}

X11Backend::~X11Backend() {
  Context& c = *context_;
  // A given window may go because its server is ending: whether the display is still there is
  // asked once more before the clean-up talks to it.
  if (c.given && !c.displayLost) XSync(c.display, False);
  if (c.displayLost) {
    // The system takes back what the connection holds, which stays in reach until then, as the
    // leak checker of a sanitized build wants; the program has done its own clean-up.
    abandonedContext = context_.release();
    return;
  }
  // A display that goes away during the clean-up: the program's own clean-up is done, and the
  // process ends at once, as the run would.
  auto ended = [] {
    SayTheDisplayWentAway();
    std::fflush(nullptr);
    _exit(0);
  };
  x11::WatchConnection(c.display, {nullptr, ended});
  // The connection is closed after its watch ends.
  x11::WatchUnwatchedConnections(ended);
  context_.reset();
  x11::WatchUnwatchedConnections(nullptr);
}

bool X11Backend::DrawsIntoGivenWindow() const {
  return context_->given.has_value();
}

std::vector<Monitor> X11Backend::Monitors() const {
  return context_->monitors;
}

int X11Backend::Scale() const {
  return context_->scale;
}

win::POINT X11Backend::PointerPosition() const {
  const Context& c = *context_;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (c.given || c.displayLost ||
      !XQueryPointer(c.display, DefaultRootWindow(c.display), &root, &child, &rootX, &rootY, &x, &y,
                     &mask)) {
    return {0, 0};
  }
  return c.OnScreen(rootX, rootY);
}

bool X11Backend::HasSound() const {
  return x11::HostHasSound();
}

std::unique_ptr<SoundOutput> X11Backend::OpenSound(int sampleRate, int channels) {
  return x11::OpenSoundOutput(sampleRate, channels);
}

void X11Backend::Present(const Scene& scene) {
  context_->scene = scene;
  context_->windowsStale = true;
}

void X11Backend::ShowCursor(const CursorImage* image) {
  Context& c = *context_;
  if (c.displayLost || c.given) return;
  const unsigned long cursor = c.cursors->For(image);
  if (!cursor || cursor == c.cursor) return;
  c.cursor = cursor;
  for (x11::WindowPresenter& p : c.presenters)
    p.SetCursor(cursor);
}

void X11Backend::PumpEvents(InputSink& sink) {
  Context& c = *context_;
  c.endSignals.Tell(sink);
  if (c.Lost(sink)) return;
  if (c.windowsStale) c.Follow();
  const std::uint32_t now = RealClock().NowMs();
  if (c.eventsTakenAt != now) {
    c.eventsTakenAt = now;
    c.TakeEvents(now, sink);
  }
  c.UpdateFocus(now, sink);
  c.PresentIfDue();
  c.Lost(sink);
}

bool X11Backend::WaitUntil(std::optional<std::uint32_t> deadlineMs) {
  Context& c = *context_;
  // A display that went away is told at the next pump.
  if (c.displayLost) return true;
  if (c.windowsStale) c.Follow();
  c.PresentIfDue();
  if (c.displayLost) return true;
  std::uint32_t now = RealClock().NowMs();
  auto settled = [](const std::optional<std::uint32_t>& since) -> std::optional<std::uint32_t> {
    if (!since) return std::nullopt;
    return *since + kFocusSettleMs;
  };
  const std::optional<std::uint32_t> wakeAt[] = {
      deadlineMs,
      c.PresentWaiting() ? c.pacer.WakeMs(now, deadlineMs) : std::nullopt,
      settled(c.activationAskedAt),
      settled(c.focusAwaySince),
  };
  std::optional<std::uint32_t> sleep = x11::SleepMs(now, wakeAt);
  // Events that a round trip read from the socket into the queue beneath Xlib's show neither on
  // the socket nor in Xlib's queue: before a sleep longer than the pumps' own reading interval
  // the connection is read (a system call, which the short sleeps of a running saver spare).
  const bool longSleep = !sleep || *sleep > kReadAtLeastEveryMs;
  if (longSleep && XPending(c.display) > 0) sleep = 0;
  if (!sleep || *sleep > 0) x11::AwaitHostEvents(c.display, sleep);
  c.eventsTakenAt.reset();
  return true;
}

}  // namespace platform
