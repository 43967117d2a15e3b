/*
 * Ties each window object to a system window and routes that window's messages to it. Create
 * passes the object's address to CreateWindowEx, WindowProc stores it in the window at
 * WM_NCCREATE, and later messages are looked up through it and given to Dispatch. Dispatch prefers
 * bound handlers to the built-in processing. At WM_NCDESTROY the link is cut on both sides.
 */
#include <cstdio>

#include "platform/framework/framework.h"

namespace framework {

Window::Window(Window* parent, std::string title) : parent_(parent), title_(std::move(title)) {
  // Only a default: attr is read in Create, so a caller can still change it before then.
  if (parent) attr.style = win::WS_CHILD | win::WS_VISIBLE;
}

Window::~Window() {
  if (win::IsWindow(hwnd_)) {
    // The object is going: its window must not call back into it.
    win::SetWindowLongPtr(hwnd_, win::GWLP_USERDATA, 0);
    // With the link already cleared, WindowProc does not reach the object, so destroying a main
    // window here posts no quit message.
    win::DestroyWindow(hwnd_);
  }
}

void Window::Destroy() {
  if (win::IsWindow(hwnd_)) win::DestroyWindow(hwnd_);
}

void Window::DefWndProc(Message& msg) {
  msg.result = win::DefWindowProc(msg.receiver, msg.message, msg.wParam, msg.lParam);
}

std::string Window::GetClassName() {
  return "FrameworkWindow";
}

void Window::GetWindowClass(win::WNDCLASS& wndClass) {
  wndClass.style = win::CS_HREDRAW | win::CS_VREDRAW;
}

void Window::SetupWindow() {}

bool Window::CanClose() {
  return true;
}

bool Window::Create() {
  std::string className = GetClassName();
  win::WNDCLASS wndClass;
  if (!win::GetClassInfo(0, className.c_str(), &wndClass)) {
    wndClass = win::WNDCLASS{};
    GetWindowClass(wndClass);
    // Set after GetWindowClass, so an override cannot replace the procedure or the name that
    // Create depends on.
    wndClass.lpfnWndProc = WindowProc;
    wndClass.lpszClassName = className.c_str();
    if (!win::RegisterClass(&wndClass)) return false;
  }
  HWND parent = parent_ ? parent_->hwnd() : HWND{};
  win::CreateWindowEx(attr.exStyle, className.c_str(), title_.c_str(), attr.style, attr.x, attr.y,
                      attr.w, attr.h, parent, attr.id, 0, this);
  // hwnd_ was filled in by WindowProc during creation and is cleared again if the window was
  // destroyed meanwhile.
  return win::IsWindow(hwnd_);
}

void Window::CloseWindow() {
  if (CanClose()) win::DestroyWindow(hwnd_);
}

void Window::Show(int command) {
  win::ShowWindow(hwnd_, command);
}

void Window::OnMessage(UINT message, Handler handler) {
  messageHandlers_[message] = std::move(handler);
}

void Window::OnCommand(int id, Handler handler) {
  commandHandlers_[id] = std::move(handler);
}

LRESULT Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == win::WM_NCCREATE) {
    auto* cs = reinterpret_cast<const win::CREATESTRUCT*>(lParam);
    auto* self = static_cast<Window*>(cs->lpCreateParams);
    win::SetWindowLongPtr(hwnd, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(self));
    if (self) self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<Window*>(win::GetWindowLongPtr(hwnd, win::GWLP_USERDATA));
  // Messages that arrive before WM_NCCREATE or after the link is cut get the default processing.
  if (!self) return win::DefWindowProc(hwnd, message, wParam, lParam);
  Message msg{hwnd, message, wParam, lParam, 0};
  // self is used again below, so a handler must not delete its own object.
  self->Dispatch(msg);
  if (message == win::WM_NCDESTROY) {
    win::SetWindowLongPtr(hwnd, win::GWLP_USERDATA, 0);
    self->hwnd_ = HWND{};
    // The end of the main window ends the application's message loop.
    if (self->isMainWindow_) win::PostQuitMessage(0);
  }
  return msg.result;
}

void Window::Dispatch(Message& msg) {
  // A handler bound to WM_COMMAND hides the control-id handlers, and one bound to WM_CREATE keeps
  // SetupWindow from running.
  if (auto it = messageHandlers_.find(msg.message); it != messageHandlers_.end()) {
    it->second(msg);
    return;
  }
  if (msg.message == win::WM_COMMAND) {
    if (auto it = commandHandlers_.find(win::LOWORD(msg.wParam)); it != commandHandlers_.end()) {
      it->second(msg);
      return;
    }
  }
  switch (msg.message) {
    case win::WM_CREATE:
      SetupWindow();
      msg.result = 0;
      return;
    case win::WM_CLOSE:
      // Does not go on to DefWndProc, whose default for WM_CLOSE would destroy the window even
      // when CanClose refuses.
      CloseWindow();
      msg.result = 0;
      return;
    default:
      DefWndProc(msg);
  }
}

}  // namespace framework
