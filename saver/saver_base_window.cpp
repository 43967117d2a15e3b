/*
 * Watches input on its way to default processing and reports it as InputSeen, which a derived
 * class handles. SetupWindow stores the cursor position. NoteInput measures mouse moves against
 * it, so setup has to come first.
 */
#include "saver/saver_base_window.h"

#include "platform/gdi/gdi.h"
#include "state/app_state.h"

namespace vistrel {

SaverBaseWindow::SaverBaseWindow(framework::Window* parent, std::string title)
    : framework::Window(parent, std::move(title)) {
  attr.style = win::WS_POPUP;
  attr.exStyle = 0;
  OnMessage(win::WM_SYSCOMMAND, [this](framework::Message& msg) { WMSysCommand(msg); });
}

void SaverBaseWindow::DefWndProc(framework::Message& msg) {
  // In a window a screen-saver host gave, input is the host's: it ends the run itself.
  if (!AppState().givenWindow) NoteInput(msg);
  framework::Window::DefWndProc(msg);
}

void SaverBaseWindow::NoteInput(const framework::Message& msg) {
  switch (msg.message) {
    case win::WM_KEYDOWN:
    case win::WM_SYSKEYDOWN:
    case win::WM_LBUTTONDOWN:
    case win::WM_RBUTTONDOWN:
    case win::WM_MBUTTONDOWN:
      // Posted, not sent, so this message gets its default processing before the handler of
      // InputSeen runs.
      win::PostMessage(hwnd(), InputSeen, 0, 0);
      break;
    case win::WM_MOUSEMOVE: {
      win::POINT at{win::GET_X_LPARAM(msg.lParam), win::GET_Y_LPARAM(msg.lParam)};
      // Measured from the start, not from the last move: from (500, 300), a move to (503, 300)
      // only clears the flag, and the next, to (504, 300), posts.
      if (at == startCursorPos) break;
      if (firstMoveIgnored) {
        firstMoveIgnored = false;
      } else {
        win::PostMessage(hwnd(), InputSeen, 0, 0);
      }
      break;
    }
    default:
      break;
  }
}

void SaverBaseWindow::GetWindowClass(win::WNDCLASS& wndClass) {
  framework::Window::GetWindowClass(wndClass);
  wndClass.style = win::CS_SAVEBITS;
  wndClass.hIcon = win::HICON{};
  wndClass.hbrBackground = static_cast<win::HBRUSH>(win::GetStockObject(stockBrushIndex));
}

void SaverBaseWindow::SetupWindow() {
  framework::Window::SetupWindow();
  win::GetCursorPos(&startCursorPos);
  // The saver covers every monitor.
  win::MoveWindow(hwnd(), win::GetSystemMetrics(win::SM_XVIRTUALSCREEN),
                  win::GetSystemMetrics(win::SM_YVIRTUALSCREEN),
                  win::GetSystemMetrics(win::SM_CXVIRTUALSCREEN),
                  win::GetSystemMetrics(win::SM_CYVIRTUALSCREEN), win::TRUE);
}

void SaverBaseWindow::WMSysCommand(framework::Message& msg) {
  // The system uses the low four bits itself, so 0xF142 must still match 0xF140. Returning here
  // keeps default processing from starting another saver.
  if ((msg.wParam & 0xFFF0) == win::SC_SCREENSAVE) {
    msg.result = 1;
    return;
  }
  DefWndProc(msg);
}

}  // namespace vistrel
