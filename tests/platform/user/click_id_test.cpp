// Scripted runs: "click-id" clicks a control of the active window, and the dump tells what the
// controls show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/script/script.h"
#include "platform/user/controls.h"
#include "platform/user/dialogs.h"
#include "resources/program_resources.h"
#include "tests/platform/user/headless_screen.h"

namespace {

using namespace win;

// IDOK is 1, so "click-id 1" presses OK. Button 9 exists but is hidden, for the test of ids that
// cannot be clicked.
constexpr char kScript[] = R"(
CLICKS DIALOG 10, 10, 160, 90
STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME
CAPTION "Clicks"
BEGIN
  AUTOCHECKBOX "&Password Protected", 601, 4, 4, 90, 12
  LISTBOX 501, 4, 20, 90, 40
  EDITTEXT 101, 100, 4, 50, 12
  DEFPUSHBUTTON "OK", IDOK, 100, 40, 40, 14
  PUSHBUTTON "Hidden", 9, 100, 60, 40, 14, NOT WS_VISIBLE
END
)";

// Carries the state of the check box out of the dialog, whose controls are gone once DialogBox
// returns. It stays -1 if OK was not pressed.
int checkedAtOk = -1;

// Fills the controls with texts the dump can be searched for, quotes in a row included since the
// dump must escape them. Only OK closes the dialog.
LRESULT ClicksProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const char* row : {"first \"row\"", "second"})
      SendDlgItemMessage(dialog, 501, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    SendDlgItemMessage(dialog, 501, LB_SETCURSEL, 1, 0);
    SetDlgItemText(dialog, 101, "typed");
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    // Read before EndDialog, while the check box can still be asked.
    checkedAtOk = static_cast<int>(IsDlgButtonChecked(dialog, 601));
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  return FALSE;
}

// Starts a headless run with the script and then registers the test's dialog. A failed ASSERT in
// here leaves just this function, not the test that called it.
void StartRun(const std::string& script) {
  ASSERT_NO_FATAL_FAILURE(vistrel_test::StartHeadlessScreen(script));
  ASSERT_TRUE(platform::RegisterResourceScript(kScript, "clicks.rc"));
}

TEST(ClickIdTest, ParsesAnIdAndRefusesAnythingElse) {
  auto script = platform::ParseScript("at 10 click-id 601\nat 20 click-id -1\n", "s.txt");
  ASSERT_TRUE(script) << script.error();
  EXPECT_EQ((*script)[0].kind, platform::ScriptAction::Kind::ClickId);
  EXPECT_EQ((*script)[0].controlId, 601);
  // A negative number is a valid id, not a syntax error.
  EXPECT_EQ((*script)[1].controlId, -1);
  for (const char* bad : {"at 10 click-id", "at 10 click-id ok", "at 10 click-id 1 2"}) {
    auto refused = platform::ParseScript(std::string("at 0 end\n") + bad + "\n", "s.txt");
    ASSERT_FALSE(refused) << bad;
    EXPECT_NE(refused.error().find("s.txt line 2: expected a control id"), std::string::npos)
        << refused.error();
  }
}

TEST(ClickIdTest, ClicksTheControlsOfTheActiveWindowAndTheDumpShowsThem) {
  std::filesystem::path dump =
      std::filesystem::path(VISTREL_BINARY_DIR) / "click_id_test_dump.json";
  // The times set the order: the box is ticked at 10, the dump at 20 sees it ticked, and OK at 30
  // closes the dialog, which lets DialogBox return.
  StartRun("at 10 click-id 601\nat 20 dump " + dump.string() + "\nat 30 click-id 1\n");
  checkedAtOk = -1;
  EXPECT_EQ(DialogBox(0, "Clicks", HWND{}, ClicksProc), IDOK);
  EXPECT_EQ(checkedAtOk, BST_CHECKED);
  std::ifstream in(dump);
  std::stringstream text;
  text << in.rdbuf();
  std::string json = text.str();
  // Each part joins neighbouring fields, so it proves that a state belongs to the control with
  // that text and not merely that it occurs somewhere.
  for (const char* part : {
           R"("id": 601,)",
           R"("text": "&Password Protected", "checked": 1)",
           R"("text": "", "rows": ["first \"row\"", "second"], "selection": 1)",
           R"("text": "typed")",
           R"("text": "OK", "checked": 0)",
       }) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  }
  vistrel_test::StopHeadlessScreen();
}

// The program's dialogs lay grey panels (disabled buttons) and framed texts over their
// controls; the click reaches the control behind them.
TEST(ClickIdTest, ReachesControlsBehindPanelsAndTexts) {
  struct Case {
    const char* dialog;
    int id;
  };
  const Case cases[] = {{"ConfigDialog", 104}, {"ConfigDialog", 2}, {"ConfirmDelete", 1},
                        {"ConfirmDelete", 2},  {"SaverSaved", 2},   {"FileExists", 2}};
  // Ends the dialog with the id of whichever control reports a click, so the result of DialogBox
  // tells where the click landed.
  struct Ender {
    static LRESULT Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
      if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return message == WM_INITDIALOG;
    }
  };
  for (const Case& c : cases) {
    // Each case is a run of its own, so the resources and the window class are registered anew
    // after it starts.
    StartRun("at 10 click-id " + std::to_string(c.id) + "\n");
    vistrel::RegisterProgramResources();
    WNDCLASS own;
    own.lpfnWndProc = DefDlgProc;
    own.lpszClassName = "VistrelDialog";
    ASSERT_TRUE(RegisterClass(&own));
    EXPECT_EQ(DialogBox(0, c.dialog, HWND{}, Ender::Proc), c.id) << c.dialog;
  }
  vistrel_test::StopHeadlessScreen();
}

TEST(ClickIdTest, AnIdThatIsNotThereEndsTheRunNamingTheLine) {
  // No control has the id 77, while 9 is the hidden button; both must give the same message.
  for (int id : {77, 9}) {
    StartRun("at 10 click-id " + std::to_string(id) + "\n");
    ::testing::internal::CaptureStderr();
    // ClicksProc closes the dialog on OK alone, which is not pressed here, so DialogBox comes back
    // because the run has ended.
    DialogBox(0, "Clicks", HWND{}, ClicksProc);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("script line 1: no control with id " + std::to_string(id) +
                        " in the active window"),
              std::string::npos)
        << said << " (a hidden control is not there either)";
    EXPECT_EQ(platform::RunEndCode(), 2);
  }
  vistrel_test::StopHeadlessScreen();
}

}  // namespace
