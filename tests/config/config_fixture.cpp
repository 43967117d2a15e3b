/*
 * Builds a headless screen inside the test process and reads control positions off dialogs made on
 * it, so that scripts can click at the right points. The screen's constructor sets the settings
 * folder, then the start state, then the backend and the resources; its destructor starts afresh
 * and takes the folder out of the environment again. All of this is state of the whole process.
 * MeasureConfigList keeps such a screen just long enough to measure the list.
 */
#include "tests/config/config_fixture.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "config/config_dialog.h"
#include "data/image_entry.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/user/controls.h"
#include "platform/user/host_input.h"
#include "resources/program_resources.h"
#include "state/app_state.h"
#include "state/config_state.h"
#include "tests/platform/host/fresh_platform.h"

namespace vistrel::testing {

ConfigScreen::ConfigScreen(int width, int height, const ScratchDirectory& scratch) {
  setenv("VISTREL_WINDOWS_DIR", scratch.Root().c_str(), 1);
  vistrel_test::StartFresh({ResetAppState, ResetCurrentEntry, ResetConfigState});
  platform::UseBackend(
      std::make_unique<platform::HeadlessBackend>(platform::ScreenFormat{width, height, 32}));
  RegisterProgramResources();
  // The stock objects come into being on first use; made now, they are not counted as a test's.
  for (int i = win::WHITE_BRUSH; i <= win::SYSTEM_FIXED_FONT; ++i)
    win::GetStockObject(i);
  AppState().settingsSection = "Screen Saver.Vistrel";
}

ConfigScreen::~ConfigScreen() {
  vistrel_test::StartFresh();
  unsetenv("VISTREL_WINDOWS_DIR");
}

std::string ListRows::Click(int t, int row) const {
  int x = list.left + 20;
  // One pixel skips the list's border, and half a row more reaches the row's middle. With top 100
  // and rows 16 high, row 2 is clicked at 100 + 1 + 32 + 8 = 141.
  int y = list.top + 1 + row * itemHeight + itemHeight / 2;
  std::string at = std::to_string(x) + " " + std::to_string(y) + "\n";
  return "at " + std::to_string(t) + " down left " + at + "at " + std::to_string(t + 50) +
         " up left " + at;
}

ListRows MeasureConfigList(int width, int height) {
  static std::map<std::pair<int, int>, ListRows> measured;
  // A size met before is answered from the map; a new one gets an empty place, filled in below.
  auto [it, fresh] = measured.try_emplace({width, height});
  if (!fresh) return it->second;
  ScratchDirectory scratch;
  ConfigScreen screen(width, height, scratch);
  ConfigDialog dialog;
  EXPECT_TRUE(dialog.Create());
  win::HWND list = win::GetDlgItem(dialog.hwnd(), 501);
  win::GetWindowRect(list, &it->second.list);
  it->second.itemHeight = static_cast<int>(win::SendMessage(list, win::LB_GETITEMHEIGHT, 0, 0));
  return it->second;
}

Offset CentreOf(win::HWND control, win::HWND dialog) {
  win::RECT r, d;
  win::GetWindowRect(control, &r);
  win::GetWindowRect(dialog, &d);
  return {(r.left + r.right) / 2 - d.left, (r.top + r.bottom) / 2 - d.top};
}

}  // namespace vistrel::testing
