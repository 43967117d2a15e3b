#include "movie/movie_window.h"

#include "engine/display_state.h"
#include "movie/movie_device.h"
#include "state/app_state.h"

namespace vistrel {

namespace {
constexpr win::UINT kEndTimer = 1;
}  // namespace

MovieWindow::MovieWindow(framework::Window* parent) : framework::Window(parent, "") {
  attr.style = win::WS_CHILD;
  attr.x = attr.y = attr.w = attr.h = 0;
  OnMessage(win::WM_PAINT, [this](framework::Message& msg) { WMPaint(msg); });
  OnMessage(win::WM_TIMER, [this](framework::Message& msg) { WMTimer(msg); });
  // The mouse goes through to the saver window, so that moving it over the movie is input too.
  OnMessage(win::WM_NCHITTEST, [](framework::Message& msg) { msg.result = win::HTTRANSPARENT; });
}

void MovieWindow::WMPaint(framework::Message&) {
  win::HBRUSH brush = DisplayEngine().device.backgroundBrush;
  if (!AppState().closing && brush) {
    win::HDC hdc = win::GetDC(hwnd());
    win::RECT client;
    win::GetClientRect(hwnd(), &client);
    win::FillRect(hdc, &client, brush);
    win::ReleaseDC(hwnd(), hdc);
  }
  win::PAINTSTRUCT paint;
  win::BeginPaint(hwnd(), &paint);
  win::EndPaint(hwnd(), &paint);
}

void MovieWindow::TellEndAfter(win::UINT ms) {
  win::SetTimer(hwnd(), kEndTimer, ms, nullptr);
}

void MovieWindow::WMTimer(framework::Message&) {
  win::KillTimer(hwnd(), kEndTimer);
  win::PostMessage(win::GetParent(hwnd()), win::MM_MCINOTIFY, win::MCI_NOTIFY_SUCCESSFUL,
                   static_cast<win::LPARAM>(MovieDevice().deviceId));
}

}  // namespace vistrel
