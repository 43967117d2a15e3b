// The main window of a saver run: covers the screen, ends on input when no password is owed.
#pragma once

#include <string>

#include "saver/saver_base_window.h"

namespace vistrel {

class SaverWindow : public SaverBaseWindow {
 public:
  // Ends the program at once (exit code 0) when another copy of it is already running.
  SaverWindow();

  void Destroy() override;
  std::string GetClassName() override;
  void GetWindowClass(win::WNDCLASS& wndClass) override;
  void SetupWindow() override;
  bool CanClose() override;

 private:
  void WMInputSeen(framework::Message& msg);
};

}  // namespace vistrel
