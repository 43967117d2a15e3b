// What the configuration tests share: a headless screen in this process with the program's
// resources and settings in a scratch directory, and where the rows of the configuration
// dialog's list are on such a screen.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/user/user.h"
#include "tests/data/scratch_directory.h"
#include "tests/e2e/x_display.h"

namespace vistrel::testing {

// A headless screen of the size, the program's resources registered, AppState, CurrentEntry and
// the configuration's state at their start values, and CONTROL.INI in the scratch directory
// under the section of the maker ("Screen Saver.Vistrel").
class ConfigScreen {
 public:
  ConfigScreen(int width, int height, const ScratchDirectory& scratch);
  ~ConfigScreen();
  ConfigScreen(const ConfigScreen&) = delete;
  ConfigScreen& operator=(const ConfigScreen&) = delete;
};

// The screen rectangle of the configuration dialog's list box and its row height, on a screen of
// the size, measured on a dialog made here as the program makes it.
struct ListRows {
  win::RECT list;
  int itemHeight = 0;
  // The script lines of a left click on row k (counted from the top row shown) at time t.
  std::string Click(int t, int row) const;
};
ListRows MeasureConfigList(int width, int height);

// The centre of a control, from the top left corner of its dialog's window.
Offset CentreOf(win::HWND control, win::HWND dialog);

}  // namespace vistrel::testing
