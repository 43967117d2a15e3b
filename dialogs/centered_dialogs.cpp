/*
 * Places dialogs from the screen size stored in ConfigState(), so TakeScreenSize has to run before
 * the first dialog is centred. Both dialog types let their base class set up first, then hand
 * their window to CenterDialog, which measures the client area, asks CenteredOrigin for a corner
 * and moves the window. The file dialog adds a title and a check on closing.
 */
#include "dialogs/centered_dialogs.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "state/config_state.h"

namespace vistrel {

namespace {

// The height divided by this is where a dialog's middle goes.
constexpr long double kMiddleDivisor = 2.3L;

constexpr char kCommaRefused[] =
    "This file name contains a comma, which an image list entry cannot hold. Please rename the "
    "file or choose another one.";

struct ClientSize {
  int w = 0;
  int h = 0;
};

ClientSize ClientSizeOf(win::HWND window) {
  win::RECT r;
  win::GetClientRect(window, &r);
  return {std::abs(r.right - r.left), std::abs(r.bottom - r.top)};
}

}  // namespace

void TakeScreenSize(win::HWND window) {
  ConfigStateRecord& config = ConfigState();
  win::HDC dc = win::GetDC(window);
  config.screenWidth = static_cast<std::int16_t>(win::GetDeviceCaps(dc, win::HORZRES));
  config.screenHeight = static_cast<std::int16_t>(win::GetDeviceCaps(dc, win::VERTRES));
  win::ReleaseDC(window, dc);
}

// On an 800 x 600 screen, a 300 x 200 client area gives a middle of 600 / 2.3 = 260.87, rounded to
// 261, and so the corner (250, 161).
win::POINT CenteredOrigin(int w, int h) {
  const ConfigStateRecord& config = ConfigState();
  // std::rint rounds in the default mode: to the nearest integer, a half to the even one.
  auto middle = static_cast<int>(std::rint(config.screenHeight / kMiddleDivisor));
  return {config.screenWidth / 2 - w / 2, middle - h / 2};
}

void CenterDialog(win::HWND window) {
  ClientSize client = ClientSizeOf(window);
  win::POINT origin = CenteredOrigin(client.w, client.h);
  win::MoveWindow(window, origin.x, origin.y,
                  client.w + 2 * win::GetSystemMetrics(win::SM_CXDLGFRAME),
                  client.h + 2 * win::GetSystemMetrics(win::SM_CYDLGFRAME) +
                      win::GetSystemMetrics(win::SM_CYCAPTION),
                  win::TRUE);
}

void CenteredDialog::SetupWindow() {
  Dialog::SetupWindow();
  CenterDialog(hwnd());
}

CenteredFileDialog::CenteredFileDialog(framework::Window* parent, Kind kind, FileNameBuffer& buffer)
    : FileDialog(parent, kind, buffer.data(), buffer.size()) {}

void CenteredFileDialog::SetupWindow() {
  FileDialog::SetupWindow();
  CenterDialog(hwnd());
  std::string& caption = ConfigState().fileDialogCaption;
  if (!caption.empty()) {
    win::SetWindowText(hwnd(), caption.c_str());
    // Emptied once used, so that a later file dialog keeps its own title unless a new caption is
    // set.
    caption.clear();
  }
}

bool CenteredFileDialog::CanClose() {
  if (!FileDialog::CanClose()) return false;
  // The base class has accepted the path by now; other kinds may return one with a comma.
  if (kind() == Kind::Open && chosenPath().find(',') != std::string::npos) {
    // The extra character is room for the terminating null, which GetWindowText counts in its
    // size.
    std::string title(static_cast<std::size_t>(win::GetWindowTextLength(hwnd())) + 1, '\0');
    win::GetWindowText(hwnd(), title.data(), static_cast<int>(title.size()));
    win::MessageBox(hwnd(), kCommaRefused, title.c_str(), win::MB_OK | win::MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

}  // namespace vistrel
