#include "saver/saver_window.h"

#include "data/image_entry.h"
#include "data/settings_store.h"
#include "engine/animation.h"
#include "engine/display_state.h"
#include "engine/frame_building.h"
#include "engine/notices.h"
#include "engine/picture_loading.h"
#include "movie/movie_run.h"
#include "password/password_prompt.h"
#include "platform/gdi/gdi.h"
#include "state/app_state.h"

namespace vistrel {

namespace {
constexpr char kSaverClassName[] = "WindowScreenSaverClass";
constexpr char kSaverTitle[] = "Vistrel";
constexpr char kSaverCursor[] = "cursor_1";
// WMTimer tells its timers apart by these numbers, so they must differ from each other and from
// kPromptGuardTimer.
constexpr win::WPARAM kAnimationTimer = 1;
constexpr win::WPARAM kSecondsTimer = 4;
}  // namespace

SaverWindow::SaverWindow() : SaverBaseWindow(nullptr, kSaverTitle) {
  stockBrushIndex = win::NULL_BRUSH;
  DisplayEngine().picture.palette = win::HPALETTE{};
  OnMessage(win::WM_TIMER, [this](framework::Message& msg) { WMTimer(msg); });
  OnMessage(win::WM_ACTIVATEAPP, [this](framework::Message& msg) { WMActivateApp(msg); });
  OnMessage(win::WM_QUERYNEWPALETTE, [this](framework::Message& msg) { WMQueryNewPalette(msg); });
  OnMessage(win::WM_PALETTECHANGED, [this](framework::Message& msg) { WMPaletteChanged(msg); });
  OnMessage(win::WM_PAINT, [this](framework::Message& msg) { WMPaint(msg); });
  OnMessage(InputSeen, [this](framework::Message& msg) { WMInputSeen(msg); });
  OnMessage(win::MM_MCINOTIFY, [this](framework::Message& msg) { WMMciNotify(msg); });
  OnMessage(win::WM_SIZE, [this](framework::Message& msg) { WMSize(msg); });
}

void SaverWindow::Destroy() {
  // The movie device lets go of its file before the temporary copies are deleted.
  StopMovie();
  SaverBaseWindow::Destroy();
  win::InvalidateRect(win::GetDesktopWindow(), nullptr, win::TRUE);
  EndEntry();
  win::SetCursor(win::LoadCursor(0, win::IDC_ARROW));
  for (int i = 1; i <= kMaxEntries; ++i) {
    std::string& name = AppState().tempMovieFiles[static_cast<std::size_t>(i)];
    if (name.empty()) continue;
    // A file that is already gone is no error here.
    win::OFSTRUCT info;
    win::OpenFile(name.c_str(), &info, win::OF_DELETE);
    name.clear();
  }
  ForgetRefusedMovies();
}

std::string SaverWindow::GetClassName() {
  return kSaverClassName;
}

void SaverWindow::GetWindowClass(win::WNDCLASS& wndClass) {
  SaverBaseWindow::GetWindowClass(wndClass);
  wndClass.hCursor = win::LoadCursor(0, kSaverCursor);
  // The class is registered before any picture has started, so there is no background brush
  // yet: the saver paints its whole background itself.
  wndClass.hbrBackground = DisplayEngine().device.backgroundBrush;
}

void SaverWindow::SetupWindow() {
  SaverBaseWindow::SetupWindow();
  // The engine gets the window handle before StartEntry, so that it is in place when the first
  // entry begins.
  DisplayEngine().window = hwnd();
  StartEntry();
  framework::Application::CmdShow() = win::SW_SHOW;
}

// With a password code in force, a close request is refused until WMInputSeen has set
// closeAllowed.
bool SaverWindow::CanClose() {
  return AppState().passwordCode.empty() || AppState().closeAllowed;
}

void SaverWindow::Paint(win::HDC, const win::PAINTSTRUCT&) {
  vistrel::Paint();
}

void SaverWindow::Tick() {
  // The qualifier selects the engine's function; a plain Tick() would call this method again
  // without end. The other one-line methods here follow the same pattern.
  vistrel::Tick();
}

void SaverWindow::BuildStep() {
  vistrel::BuildStep();
}

void SaverWindow::BeginEffect(int k) {
  vistrel::BeginEffect(k);
}

void SaverWindow::LockWorkingCopy(int k) {
  vistrel::LockWorkingCopy(k);
}

void SaverWindow::FinishFrame() {
  vistrel::FinishFrame();
}

void SaverWindow::PrepareBuild() {
  vistrel::PrepareBuild();
}

void SaverWindow::StartEntry() {
  // A movie bypasses the engine's own start, while EndEntry serves both kinds of entry.
  if (CurrentEntry().isMovie) {
    StartMovie(*this);
    return;
  }
  vistrel::StartEntry();
}

void SaverWindow::EndEntry() {
  vistrel::EndEntry();
}

void SaverWindow::DrawNotices() {
  vistrel::DrawNotices();
}

win::HBITMAP SaverWindow::LoadPicture() {
  return vistrel::LoadPicture();
}

void SaverWindow::NextEntry() {
  StopMovie();
  FillBackground();
  EndEntry();
  SelectNextEntry();
  StartEntry();
}

void SaverWindow::FillBackground() {
  const DisplayDevice& device = DisplayEngine().device;
  // Does nothing until there are both a device context and a brush, so callers need not check
  // whether a picture has started.
  if (device.windowDC && device.backgroundBrush) {
    win::FillRect(device.windowDC, &device.clientRect, device.backgroundBrush);
  }
}

void SaverWindow::WMTimer(framework::Message& msg) {
  DisplayEngineState& engine = DisplayEngine();
  AppStateRecord& app = AppState();
  switch (msg.wParam) {
    case kAnimationTimer:
      if (engine.build.pendingEffect > 0) {
        BeginEffect(engine.build.pendingEffect);
      } else if (engine.build.effectBeingBuilt > 0) {
        BuildStep();
      }
      if (app.promptActive && win::GetActiveWindow() != app.promptWindow) {
        win::BringWindowToTop(hwnd());
        FillBackground();
        // The prompt's window is forgotten once it has closed, during the guard time.
        if (app.promptWindow) win::BringWindowToTop(app.promptWindow);
      }
      Tick();
      break;
    case kPromptGuardTimer:
      app.promptActive = false;
      win::KillTimer(hwnd(), kPromptGuardTimer);
      break;
    case kSecondsTimer:
      ++engine.elapsedSeconds;
      // A movie that plays ends its turn when its playback stops, not here.
      if (engine.elapsedSeconds > CurrentEntry().secondsOnScreen &&
          (!CurrentEntry().isMovie || MovieRefused())) {
        NextEntry();
      }
      break;
    default:
      break;
  }
}

void SaverWindow::WMActivateApp(framework::Message& msg) {
  DefWndProc(msg);
  if (msg.wParam == 0) FillBackground();
}

void SaverWindow::WMQueryNewPalette(framework::Message& msg) {
  // The palette is realized before the repaint, so that the picture is drawn with its own colours.
  RealizePicturePalette();
  win::InvalidateRect(hwnd(), nullptr, win::TRUE);
  win::UpdateWindow(hwnd());
  DefWndProc(msg);
}

void SaverWindow::WMPaletteChanged(framework::Message& msg) {
  // The window skips the notice it caused itself; answering it by realizing again could go on
  // without end.
  if (win::HandleFromParam<win::HWND>(msg.wParam) != hwnd()) RealizePicturePalette();
  DefWndProc(msg);
}

void SaverWindow::WMPaint(framework::Message&) {
  win::PAINTSTRUCT paint;
  // BeginPaint marks the area as painted; without it WM_PAINT would keep coming, even though Paint
  // makes no use of this device context.
  win::HDC paintDC = win::BeginPaint(hwnd(), &paint);
  Paint(paintDC, paint);
  win::EndPaint(hwnd(), &paint);
}

void SaverWindow::WMMciNotify(framework::Message&) {
  // A notification left over from a movie that was stopped, or from one before a movie that
  // could not be opened, ends nothing.
  if (!MovieShown() || ReplayMovie()) return;
  NextEntry();
}

void SaverWindow::WMSize(framework::Message& msg) {
  DefWndProc(msg);
  // A screen-saver host may change the size of the window it gave (a preview that is resized):
  // the entry then starts again at the new size. The classic saver's size never changes once
  // its entry has started.
  if (!AppState().givenWindow || !DisplayEngine().window) return;
  StopMovie();
  win::GetClientRect(hwnd(), &DisplayEngine().device.clientRect);
  FillBackground();
  EndEntry();
  StartEntry();
}

void SaverWindow::WMInputSeen(framework::Message&) {
  AppStateRecord& app = AppState();
  if (app.promptActive) return;
  // Protection is read afresh, so that switching it off takes effect during a run.
  bool protection = ReadSettingInt(kPWProtected, 0) != 0;
  // Any answer but the right one leaves the saver running.
  if (protection && AskPassword(hwnd()) != PromptAnswer::Right) return;
  // The password has been given, or none is owed now, even when one was in force at start.
  app.closeAllowed = true;
  app.closing = true;
  if (!protection && CurrentEntry().isMovie) {
    StopMovie();
    FillBackground();
  }
  // Posted after closeAllowed is set, since CanClose depends on that flag, and handled only when
  // this method has returned.
  win::PostMessage(hwnd(), win::WM_CLOSE, 0, 0);
}

}  // namespace vistrel
