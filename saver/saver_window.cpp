#include "saver/saver_window.h"

#include <cstdlib>

#include "app/app_state.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/process.h"

namespace vistrel {

namespace {
constexpr char kSaverClassName[] = "WindowScreenSaverClass";
constexpr char kSaverTitle[] = "Vistrel";
constexpr char kSaverCursor[] = "cursor_1";
}  // namespace

SaverWindow::SaverWindow() : SaverBaseWindow(nullptr, kSaverTitle) {
  if (platform::AnotherInstanceRunning()) std::exit(0);
  stockBrushIndex = win::NULL_BRUSH;
  OnMessage(InputSeen, [this](framework::Message& msg) { WMInputSeen(msg); });
}

std::string SaverWindow::GetClassName() {
  return kSaverClassName;
}

void SaverWindow::GetWindowClass(win::WNDCLASS& wndClass) {
  SaverBaseWindow::GetWindowClass(wndClass);
  wndClass.hCursor = win::LoadCursor(0, kSaverCursor);
  // No picture has started when the class is registered, so there is no background brush yet:
  // the saver paints its whole background itself.
  wndClass.hbrBackground = win::HBRUSH{};
}

void SaverWindow::SetupWindow() {
  SaverBaseWindow::SetupWindow();
  framework::Application::CmdShow() = win::SW_SHOW;
}

bool SaverWindow::CanClose() {
  return AppState().passwordCode.empty() || AppState().closeAllowed;
}

void SaverWindow::Destroy() {
  SaverBaseWindow::Destroy();
  win::InvalidateRect(win::GetDesktopWindow(), nullptr, win::TRUE);
  win::SetCursor(win::LoadCursor(0, win::IDC_ARROW));
}

void SaverWindow::WMInputSeen(framework::Message&) {
  if (AppState().promptActive) return;
  // Without the password prompt a saver that owes a password keeps running.
  if (!AppState().passwordCode.empty()) return;
  AppState().closing = true;
  win::PostMessage(hwnd(), win::WM_CLOSE, 0, 0);
}

}  // namespace vistrel
