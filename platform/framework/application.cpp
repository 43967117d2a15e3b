/*
 * Runs a program around its main window: Run obtains the window from InitMainWindow, creates and
 * shows it, and stays in MessageLoop until WM_QUIT supplies the status. Modeless dialogs see each
 * message first; only what they leave is translated and dispatched.
 */
#include <cstdio>

#include "platform/framework/dialog.h"
#include "platform/framework/framework.h"
#include "platform/framework/internal/framework_state.h"

namespace framework {

Application::Application(std::string name) : name_(std::move(name)) {}

Application::~Application() {
  if (mainWindow_) mainWindow_->Destroy();
}

bool Application::ProcessAppMsg(win::MSG& msg) {
  return Dialog::ProcessModelessMessage(msg);
}

int& Application::CmdShow() {
  return internal::Framework().cmdShow;
}

int Application::Run() {
  mainWindow_ = InitMainWindow();
  if (mainWindow_) mainWindow_->isMainWindow_ = true;
  // With no window, an end code already set is the result, and no error is reported.
  if (!mainWindow_ && platform::RunEndCode()) return *platform::RunEndCode();
  if (!mainWindow_ || !mainWindow_->Create()) {
    std::fprintf(stderr, "vistrel: application error: %s could not create its main window\n",
                 name_.c_str());
    mainWindow_.reset();
    return -1;
  }
  mainWindow_->Show(CmdShow());
  int status = MessageLoop();
  mainWindow_->Destroy();
  mainWindow_.reset();
  return status;
}

int Application::MessageLoop() {
  win::MSG msg;
  while (true) {
    // Idle work and waiting come only once the queue is empty.
    if (!win::PeekMessage(&msg, HWND{}, 0, 0, win::PM_REMOVE)) {
      IdleAction();
      platform::WaitForWork();
      continue;
    }
    if (msg.message == win::WM_QUIT) return static_cast<int>(msg.wParam);
    if (!ProcessAppMsg(msg)) {
      win::TranslateMessage(&msg);
      win::DispatchMessage(&msg);
    }
  }
}

}  // namespace framework
