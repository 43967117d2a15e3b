// The application framework: an application object that runs a message loop for one main
// window, and window objects whose virtual operations and message handlers the program
// overrides.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/user/user.h"

namespace framework {

using win::HWND;
using win::LPARAM;
using win::LRESULT;
using win::UINT;
using win::WPARAM;

// One message as a handler sees it; the handler sets the result.
struct Message {
  HWND receiver;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
};

class Window {
 public:
  // Creation attributes: styles, place and control id. The defaults make an overlapped window
  // at the system's default place.
  struct Attributes {
    win::DWORD style = win::WS_OVERLAPPEDWINDOW;
    win::DWORD exStyle = 0;
    int x = win::CW_USEDEFAULT;
    int y = 0;
    int w = win::CW_USEDEFAULT;
    int h = 0;
    int id = 0;
  };

  Window(Window* parent, std::string title);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  // Destruction: destroys the window if it still exists. The framework calls it once, before the
  // object goes; an override does its own work after calling the base.
  virtual void Destroy();
  // Default processing of a message no handler took.
  virtual void DefWndProc(Message& msg);
  // The window class this object's windows belong to.
  virtual std::string GetClassName();
  // Fills in the class registered under GetClassName the first time a window of it is made.
  virtual void GetWindowClass(win::WNDCLASS& wndClass);
  // Set-up, once the window exists (before it is shown).
  virtual void SetupWindow();
  // Whether the window may close now.
  virtual bool CanClose();

  // Registers the class when needed and creates the window; false when that failed.
  virtual bool Create();
  // Closes the window when CanClose agrees.
  void CloseWindow();
  void Show(int command);

  HWND hwnd() const { return hwnd_; }
  Window* parent() const { return parent_; }
  const std::string& title() const { return title_; }
  Attributes attr;

 protected:
  using Handler = std::function<void(Message&)>;
  // Binds a handler to a message number; it replaces the default processing of that message.
  void OnMessage(UINT message, Handler handler);
  // Binds a handler to the WM_COMMAND notifications and commands of one control id.
  void OnCommand(int id, Handler handler);

 private:
  static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Dispatch(Message& msg);
  friend class Application;
  friend class Dialog;

  Window* parent_;
  std::string title_;
  HWND hwnd_;
  std::map<UINT, Handler> messageHandlers_;
  std::map<int, Handler> commandHandlers_;
  bool isMainWindow_ = false;
};

class Application {
 public:
  explicit Application(std::string name);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  virtual ~Application();

  // The main-window choice: the window this run shows.
  virtual std::unique_ptr<Window> InitMainWindow() = 0;
  // Called when the queue is empty; the platform then waits for the next thing to do.
  virtual void IdleAction() {}
  // A look at each message before it is dispatched; true when it was consumed. By default the
  // modeless dialogs (the main window, when it is one) take their messages through the dialog
  // manager's keyboard interface.
  virtual bool ProcessAppMsg(win::MSG& msg);

  // Chooses, creates and shows the main window, then runs the message loop until the quit
  // message; the quit message's parameter is the status. A main window that cannot be created
  // is reported as an application error, with status -1. The main window is destroyed before
  // Run returns.
  int Run();
  Window* MainWindow() const { return mainWindow_.get(); }
  const std::string& name() const { return name_; }

  // The show command the main window is shown with, process-wide.
  static int& CmdShow();

 private:
  int MessageLoop();

  std::string name_;
  std::unique_ptr<Window> mainWindow_;
};

}  // namespace framework
