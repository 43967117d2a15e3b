// A borderless popup that covers the desktop and reports every key press, mouse button press
// and real mouse movement as one message, InputSeen, posted to itself; none in a window that a
// screen-saver host gave, whose input is the host's.
#pragma once

#include <cstdint>

#include "platform/framework/framework.h"

namespace vistrel {

inline constexpr win::UINT InputSeen = win::WM_USER + 101;

class SaverBaseWindow : public framework::Window {
 public:
  SaverBaseWindow(framework::Window* parent, std::string title);

  // Input detection, then the framework's default processing.
  void DefWndProc(framework::Message& msg) override;
  void GetWindowClass(win::WNDCLASS& wndClass) override;
  // Records the cursor position and covers every monitor.
  void SetupWindow() override;

  // Index of the stock object used as the class's background brush; set before creation.
  std::int16_t stockBrushIndex = 0;
  bool firstMoveIgnored = true;
  win::POINT startCursorPos;

 private:
  // Posts InputSeen for a key press, a button press or real mouse movement.
  void NoteInput(const framework::Message& msg);
  void WMSysCommand(framework::Message& msg);
};

}  // namespace vistrel
