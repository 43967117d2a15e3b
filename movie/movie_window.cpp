#include "movie/movie_window.h"

#include "app/app_state.h"
#include "engine/display_state.h"

namespace vistrel {

MovieWindow::MovieWindow(framework::Window* parent) : framework::Window(parent, "") {
  attr.style = win::WS_CHILD;
  attr.x = attr.y = attr.w = attr.h = 0;
  OnMessage(win::WM_PAINT, [this](framework::Message& msg) { WMPaint(msg); });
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

}  // namespace vistrel
