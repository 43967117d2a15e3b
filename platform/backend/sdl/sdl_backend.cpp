#include "platform/backend/sdl/sdl_backend.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/backend/sdl/internal/cursor_cache.h"
#include "platform/backend/sdl/internal/foreign_window.h"
#include "platform/backend/sdl/internal/frame_pacing.h"
#include "platform/backend/sdl/internal/host_display.h"
#include "platform/backend/sdl/internal/key_map.h"
#include "platform/backend/sdl/internal/sdl_objects.h"
#include "platform/backend/sdl/internal/sound_output.h"
#include "platform/backend/sdl/internal/window_follower.h"
#include "platform/backend/sdl/internal/window_presenter.h"
#include "platform/backend/sdl/internal/x_failures.h"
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

// SDL's pump also does work of its own time, such as the focus changes it holds back: on an X
// server, where it runs only when events came, it runs at least this often.
constexpr std::uint32_t kPumpAtLeastEveryMs = 20;

std::optional<MouseButton> ButtonOf(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return MouseButton::Left;
    case SDL_BUTTON_RIGHT:
      return MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::Middle;
    default:
      return std::nullopt;
  }
}

// Starts SDL's video on a driver that shows windows to the user: left to itself, SDL falls back
// on drivers that draw nowhere. A driver the user names in SDL_VIDEODRIVER is used as it is.
std::expected<void, std::string> StartVideo() {
  if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen && *chosen) {
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return {};
    return std::unexpected(std::string(SDL_GetError()));
  }
  std::string reasons;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    // Without a Wayland display to go to, the Wayland library only complains on standard error.
    if (name == "wayland" && !std::getenv("WAYLAND_DISPLAY")) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, name.c_str());
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return {};
    reasons += (reasons.empty() ? "" : ", ") + std::string(SDL_GetError());
  }
  SDL_Quit();
  const char* display = std::getenv("DISPLAY");
  std::string why = display && *display
                        ? "the X display \"" + std::string(display) + "\" does not answer"
                        : std::string("DISPLAY is not set");
  return std::unexpected(why + " (" + (reasons.empty() ? "no display drivers" : reasons) + ")");
}

void SayTheDisplayWentAway() {
  std::fprintf(stderr, "vistrel: the display went away\n");
}

bool Passed(std::uint32_t nowMs, std::uint32_t sinceMs, std::uint32_t ms) {
  return nowMs - sinceMs >= ms;
}

}  // namespace

struct SdlBackend::Context {
  sdl::Library library;
  // SDL sleeps on the display connection only while some window exists, and polls every
  // millisecond otherwise; this hidden window lets it sleep when the program shows none, and
  // names SDL's X connection when it has one.
  sdl::Window sleeper;
  // SDL's connection to the X server, when it has one (see host_display.h).
  Display* host = nullptr;
  std::optional<std::uint32_t> pumpedAt;
  // The monitors in the program's coordinates, each of its pixels scale x scale of the host's;
  // the scale asked for, if one was.
  std::vector<Monitor> monitors;
  int scale = 1;
  std::optional<int> requestedScale;
  // The primary display's rectangle in the host's pixels.
  win::RECT screenOnHost;
  // The window system's windows as it last told them.
  Scene scene;
  sdl::FramePacer pacer{sdl::FrameMsFor(0)};
  sdl::WindowFollower follower;
  std::vector<sdl::WindowPresenter> presenters;
  // The window a screen-saver host gave, which then stands for the screen; no presenters then.
  std::optional<sdl::ForeignWindow> given;
  // Set when the given window changed size: the memory freed since holds buffers of the old size.
  bool oldSizeFreed = false;
  sdl::KeyboardTranslator keys;
  sdl::CursorCache cursors;
  // Set when the connection to the display broke: the run then ends as on a termination signal,
  // and nothing more is asked of the host.
  std::shared_ptr<bool> displayLost = std::make_shared<bool>(false);
  bool lossTold = false;
  EndSignalWatch endSignals;
  bool windowsStale = true;
  // Host events are taken at most once a millisecond (the program pumps many times in a row
  // while it works), and always on the first pump after a wait, which may have ended on one.
  std::optional<std::uint32_t> eventsTakenAt;
  // The buttons the window system was told are down (left, right, middle).
  bool buttonsDown[3] = {};
  // SDL gives pointer events in the coordinates of their window where it stood when they were
  // made, gives a button event the coordinates of the last motion, and leaves out a motion that
  // keeps the coordinates (a window dragged along with the pointer). After one of our windows
  // moved, the events waiting may be in the coordinates of its old place: until they are taken,
  // the pointer is read from the host, and once they are, a pointer that moved unreported while
  // a button is held is told.
  bool pointerStale = false;
  win::POINT toldPointer;  // the screen point the window system was last given

  // The window system's active window when last told, and when we last asked the host to
  // give it the keyboard or did what may move the keyboard elsewhere.
  win::HWND activated;
  std::optional<std::uint32_t> activationAskedAt;
  // Our window that has the keyboard, as the window system was last told; none told yet.
  std::optional<win::HWND> reportedFocus;
  std::optional<std::uint32_t> focusAwaySince;

  sdl::WindowPresenter* Find(win::HWND hwnd) {
    auto p = std::find_if(presenters.begin(), presenters.end(),
                          [&](const sdl::WindowPresenter& w) { return w.hwnd() == hwnd; });
    return p == presenters.end() ? nullptr : &*p;
  }
  sdl::WindowPresenter* FindById(Uint32 id) {
    auto p = std::find_if(presenters.begin(), presenters.end(),
                          [&](const sdl::WindowPresenter& w) { return w.windowId() == id; });
    return p == presenters.end() ? nullptr : &*p;
  }

  // Whether the display went away; the first time, says so and asks the program to end.
  bool Lost(InputSink& sink) {
    if (*displayLost && !lossTold) {
      lossTold = true;
      SayTheDisplayWentAway();
      sink.EndRequest();
    }
    return *displayLost;
  }
  void Follow();
  // Takes the events SDL has, pumping it first where events may have come.
  void TakeEvents(std::uint32_t now, InputSink& sink);
  void Handle(const SDL_Event& e, InputSink& sink);
  // Follows what happened to the given window: its size, or its end.
  void TakeGivenWindowEvents(InputSink& sink);
  win::POINT HostPointer() const {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return ToProgram(win::POINT{x - screenOnHost.left, y - screenOnHost.top}, scale);
  }
  // Where an event in the window's coordinates happened on the screen.
  win::POINT OnScreen(const sdl::WindowPresenter& p, Sint32 x, Sint32 y) const {
    if (pointerStale) return HostPointer();
    const win::POINT origin = p.Origin();
    return ToProgram(win::POINT{origin.x + x, origin.y + y}, scale);
  }
  void TellPointer(win::POINT at, InputSink& sink) {
    toldPointer = at;
    sink.MouseMove(at.x, at.y);
  }
  // After the waiting events are taken.
  void CatchUpPointer(InputSink& sink) {
    if (!pointerStale) return;
    pointerStale = false;
    const bool held = std::any_of(std::begin(buttonsDown), std::end(buttonsDown), std::identity());
    if (const win::POINT at = HostPointer(); held && !(at == toldPointer)) TellPointer(at, sink);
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
                       [](const sdl::WindowPresenter& p) { return p.Changed(); });
  }
  void PresentIfDue();
};

void SdlBackend::Context::Follow() {
  windowsStale = false;
  const std::vector<SceneWindow> visible = sdl::OnHostMonitors(scene.shown, monitors);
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
  using Kind = sdl::WindowAction::Kind;
  for (const sdl::WindowAction& action : follower.Follow(visible, exists)) {
    // A window manager may give the keyboard to a window that appears or comes forward.
    if (action.kind == Kind::Create || action.kind == Kind::Show || action.kind == Kind::Raise) {
      activationAskedAt = RealClock().NowMs();
    }
    if (action.kind == Kind::Create) {
      auto v = std::find_if(visible.begin(), visible.end(),
                            [&](const SceneWindow& w) { return w.hwnd == action.hwnd; });
      auto made = sdl::WindowPresenter::Create(action.hwnd, action.placement, v->title,
                                               screenOnHost, scale);
      if (made) {
        presenters.push_back(std::move(*made));
      } else {
        std::fprintf(stderr, "vistrel: %s\n", made.error().c_str());
      }
      continue;
    }
    if (action.kind == Kind::Destroy || action.kind == Kind::Hide) {
      // A button held over a window that goes is never reported released by the host.
      std::fill(std::begin(buttonsDown), std::end(buttonsDown), false);
    }
    if (action.kind == Kind::Destroy) {
      std::erase_if(presenters,
                    [&](const sdl::WindowPresenter& p) { return p.hwnd() == action.hwnd; });
      continue;
    }
    if (action.kind == Kind::Move || action.kind == Kind::Fullscreen) pointerStale = true;
    if (sdl::WindowPresenter* p = Find(action.hwnd)) p->Apply(action);
  }
  for (const SceneWindow& v : visible) {
    if (sdl::WindowPresenter* p = Find(v.hwnd)) {
      p->SetSurface(v.surface);
      p->SetTitle(v.title);
    }
  }
}

void SdlBackend::Context::TakeGivenWindowEvents(InputSink& sink) {
  switch (given->TakeEvents()) {
    case sdl::ForeignWindow::Change::Resized:
      TakeGivenWindowSize();
      sink.ScreenResized();
      oldSizeFreed = true;
      break;
    case sdl::ForeignWindow::Change::Gone:
      // The host takes its window away when it stops blanking, often before its termination
      // signal arrives: an ordinary end, as by that signal.
      sink.EndRequest();
      break;
    case sdl::ForeignWindow::Change::Nothing:
      break;
  }
}

void SdlBackend::Context::TakeEvents(std::uint32_t now, InputSink& sink) {
  if (!host || !pumpedAt || Passed(now, *pumpedAt, kPumpAtLeastEveryMs) ||
      sdl::HostEventsWaiting(host)) {
    SDL_PumpEvents();
    pumpedAt = now;
  }
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
    Handle(e, sink);
}

void SdlBackend::Context::Handle(const SDL_Event& e, InputSink& sink) {
  switch (e.type) {
    case SDL_WINDOWEVENT: {
      sdl::WindowPresenter* p = FindById(e.window.windowID);
      if (!p) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          sink.CloseRequest(p->hwnd());
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          p->Redraw();
          break;
        default:
          break;
      }
      break;
    }
    case SDL_MOUSEMOTION:
      if (sdl::WindowPresenter* p = FindById(e.motion.windowID)) {
        // Leaving a window, the pointer is reported on its edge, not where it went.
        const bool edge = p->OnEdge(e.motion.x, e.motion.y);
        TellPointer(edge ? HostPointer() : OnScreen(*p, e.motion.x, e.motion.y), sink);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      sdl::WindowPresenter* p = FindById(e.button.windowID);
      std::optional<MouseButton> button = ButtonOf(e.button.button);
      if (!p || !button) break;
      const win::POINT at = OnScreen(*p, e.button.x, e.button.y);
      const int x = at.x, y = at.y;
      bool& down = buttonsDown[static_cast<int>(*button)];
      // When a window goes while a button is held (a double click that closes a dialog), the
      // host never reports that release, and SDL then drops the next press: a release of a
      // button not known to be down brings its press first, so that click is not lost.
      if (e.type == SDL_MOUSEBUTTONUP && !down) sink.Button(*button, Press::Down, x, y);
      down = e.type == SDL_MOUSEBUTTONDOWN;
      sink.Button(*button, down ? Press::Down : Press::Up, x, y);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // A key held down comes again as SDL_KEYDOWN with repeat set: a repeated key-down.
      if (auto k =
              keys.Translate(e.key.keysym.sym, e.type == SDL_KEYDOWN ? Press::Down : Press::Up)) {
        sink.Key(k->virtualKey, k->press);
      }
      break;
    default:
      break;
  }
}

void SdlBackend::Context::UpdateFocus(std::uint32_t now, InputSink& sink) {
  win::HWND active = scene.active;
  if (active != activated) {
    activated = active;
    if (sdl::WindowPresenter* p = Find(active); p && p->shown()) {
      p->Activate();
      activationAskedAt = now;
    }
  }
  if (activationAskedAt && Passed(now, *activationAskedAt, kFocusSettleMs)) {
    activationAskedAt.reset();
  }

  SDL_Window* keyboard = SDL_GetKeyboardFocus();
  sdl::WindowPresenter* p = keyboard ? FindById(SDL_GetWindowID(keyboard)) : nullptr;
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

void SdlBackend::Context::PresentIfDue() {
  std::uint32_t now = RealClock().NowMs();
  if (!pacer.Due(now) || !PresentWaiting()) return;
  if (windowsStale) Follow();
  if (given) given->Present();
  if (oldSizeFreed) {
    // The buffers of the screen's old size are gone once the first picture at the new size is
    // shown, and blocks of that size are not asked for again.
    oldSizeFreed = false;
    ReleaseFreedMemory();
  }
  for (sdl::WindowPresenter& p : presenters) {
    if (p.Changed()) p.Present();
  }
  pacer.Presented(now);
}

std::expected<std::unique_ptr<SdlBackend>, std::string> SdlBackend::Open(std::optional<int> scale) {
  // A write to a display connection that the server has closed is told by Xlib as a broken
  // connection, which ends the run cleanly; the signal that comes with it would end the process.
  std::signal(SIGPIPE, SIG_IGN);
  // The program is an ordinary client of the desktop: it does not keep the desktop's own screen
  // saver away, its fullscreen window stays when a dialog of it takes the keyboard, a click on
  // an inactive window reaches it, and closing the last window is the program's affair.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The window system's pixels are in memory already: they go to each window's own pixel
  // surface, and only the changed rectangles to the display. A framebuffer through a renderer
  // (software OpenGL on a machine without a graphics card) would cost far more.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The termination signals are the platform's own (platform/host/end_signals.h): SDL's handlers
  // would not know SIGHUP, and SDL_Quit would put back the default ones, under which a signal
  // during the run's clean-up ends the process on the spot.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The windows' class (WM_CLASS) is the desktop entry's name, so that a task bar joins them;
  // SDL 2 reads it from the environment only, where a user's own choice stays.
  setenv("SDL_VIDEO_X11_WMCLASS", "vistrel-maker", 0);
  if (auto started = StartVideo(); !started) return std::unexpected(started.error());
  auto c = std::make_unique<Context>();
  c->library = sdl::Library::Adopt();
  c->sleeper.reset(SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS));
  if (!c->sleeper) return std::unexpected(std::string(SDL_GetError()));
  // SDL's connection of its windows, and those of its own besides it, tell the display's going.
  auto lost = [lost = c->displayLost] { *lost = true; };
  sdl::WatchHostConnection(c->sleeper.get(), {nullptr, lost});
  sdl::WatchUnwatchedConnections(lost);
  if (auto host = sdl::HostWindowOf(c->sleeper.get())) c->host = host->display;
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(0, &bounds) != 0) return std::unexpected(std::string(SDL_GetError()));
  c->screenOnHost = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
  // The window system's screen coordinates start at the desktop display's top left corner.
  std::vector<Monitor> onHost;
  for (int i = 0; i < std::max(SDL_GetNumVideoDisplays(), 1); ++i) {
    SDL_Rect d = bounds;
    if (i > 0 && SDL_GetDisplayBounds(i, &d) != 0) continue;
    onHost.push_back(
        {{d.x - bounds.x, d.y - bounds.y, d.x - bounds.x + d.w, d.y - bounds.y + d.h}, 32});
  }
  c->requestedScale = scale;
  c->scale = scale.value_or(ChooseScale(bounds.w, sdl::DesktopDpi(c->host)));
  c->monitors = ScaledMonitors(onHost, c->scale);
  c->cursors = sdl::CursorCache(c->scale);
  SDL_DisplayMode mode;
  c->pacer = sdl::FramePacer(
      sdl::FrameMsFor(SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0));
  // The window system makes characters from key presses itself.
  SDL_StopTextInput();
  return std::make_unique<SdlBackend>(std::move(c));
}

namespace {
// A context left behind when the display went away.
SdlBackend::Context* abandonedContext = nullptr;
}  // namespace

SdlBackend::SdlBackend(std::unique_ptr<Context> context) : context_(std::move(context)) {}

SdlBackend::~SdlBackend() {
  // A given window may go because its server is ending: whether the display is still there is
  // asked once more before SDL's clean-up talks to it.
  if (context_->given && !*context_->displayLost) sdl::ProbeHostConnection(context_->sleeper.get());
  // Without its display SDL's clean-up waits for answers that never come. The program has done
  // its own clean-up and is about to end; the system takes back what SDL holds, which stays in
  // reach until then, as the leak checker of a sanitized build wants.
  if (*context_->displayLost) {
    abandonedContext = context_.release();
    return;
  }
  // A display that goes away during SDL's clean-up leaves SDL waiting for an event that never
  // comes, and the program's own clean-up is done: the process ends at once, as the run would.
  auto ended = [] {
    SayTheDisplayWentAway();
    std::fflush(nullptr);
    _exit(0);
  };
  Display* host = context_->host;
  sdl::WatchHostConnection(context_->sleeper.get(), {nullptr, ended});
  sdl::WatchUnwatchedConnections(ended);
  context_.reset();
  if (host) sdl::UnwatchConnection(host);
  sdl::WatchUnwatchedConnections(nullptr);
}

std::expected<void, std::string> SdlBackend::DrawInto(const GivenWindow& window) {
  Context& c = *context_;
  // A given window keeps its pixels unless a scale was asked for.
  const int scale = c.requestedScale.value_or(1);
  auto attached = sdl::ForeignWindow::Attach(
      c.sleeper.get(), window, [lost = c.displayLost] { *lost = true; }, scale);
  if (!attached) return std::unexpected(attached.error());
  c.scale = scale;
  c.given = std::move(*attached);
  c.TakeGivenWindowSize();
  c.windowsStale = true;
  return {};
}

bool SdlBackend::DrawsIntoGivenWindow() const {
  return context_->given.has_value();
}

std::vector<Monitor> SdlBackend::Monitors() const {
  return context_->monitors;
}

int SdlBackend::Scale() const {
  return context_->scale;
}

win::POINT SdlBackend::PointerPosition() const {
  return context_->HostPointer();
}

bool SdlBackend::HasSound() const {
  return sdl::HostHasSound();
}

std::unique_ptr<SoundOutput> SdlBackend::OpenSound(int sampleRate, int channels) {
  return sdl::OpenSoundOutput(sampleRate, channels);
}

void SdlBackend::Present(const Scene& scene) {
  context_->scene = scene;
  context_->windowsStale = true;
}

void SdlBackend::ShowCursor(const CursorImage* image) {
  if (!*context_->displayLost) context_->cursors.Show(image);
}

void SdlBackend::PumpEvents(InputSink& sink) {
  Context& c = *context_;
  c.endSignals.Tell(sink);
  if (c.Lost(sink)) return;
  if (c.windowsStale) c.Follow();
  const std::uint32_t now = RealClock().NowMs();
  if (c.eventsTakenAt != now) {
    c.eventsTakenAt = now;
    c.TakeEvents(now, sink);
    c.CatchUpPointer(sink);
    if (c.given) c.TakeGivenWindowEvents(sink);
  }
  c.UpdateFocus(now, sink);
  c.PresentIfDue();
  c.Lost(sink);
}

bool SdlBackend::WaitUntil(std::optional<std::uint32_t> deadlineMs) {
  Context& c = *context_;
  // A display that went away is told at the next pump.
  if (*c.displayLost) return true;
  if (c.windowsStale) c.Follow();
  c.PresentIfDue();
  if (*c.displayLost) return true;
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
  std::optional<std::uint32_t> sleep = sdl::SleepMs(now, wakeAt);
  // Events made before a window moved are taken, and the pointer caught up, at once.
  if (c.pointerStale) sleep = 0;
  // With no event pointer SDL leaves the event in its queue for the next PumpEvents.
  if (c.host) {
    // Events SDL made itself, while the program worked, are taken without a wait.
    if ((!sleep || *sleep > 0) && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
      sdl::AwaitHostEvents(c.host, sleep);
    }
  } else if (!sleep) {
    SDL_WaitEvent(nullptr);
  } else if (*sleep > 0) {
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<std::uint32_t>(*sleep, INT_MAX)));
  }
  c.eventsTakenAt.reset();
  return true;
}

}  // namespace platform
