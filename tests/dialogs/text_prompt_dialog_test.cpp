// The dialog with one text field, run modally on a headless screen as the password prompt and as
// the description dialog use it: its title, place and z-order while it is up, the window it
// leaves in AppState, and the text it hands back.
#include "dialogs/text_prompt_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/centered_dialogs.h"
#include "platform/user/dialogs.h"
#include "resources/program_resources.h"
#include "state/app_state.h"
#include "state/config_state.h"
#include "tests/platform/user/headless_screen.h"

namespace vistrel {
namespace {

using vistrel_test::HeadlessScreenTest;

class TextPromptDialogTest : public HeadlessScreenTest {
 protected:
  // A fresh screen of the size playing the script, with the program's dialogs and the screen size
  // that centring uses.
  void Start(const std::string& script, int w = 640, int h = 480) {
    ASSERT_NO_FATAL_FAILURE(vistrel_test::StartHeadlessScreen(script, {w, h, 32}));
    RegisterProgramResources();
    RegisterProbes();
    ResetAppState();
    ResetConfigState();
    ConfigState().screenWidth = static_cast<std::int16_t>(w);
    ConfigState().screenHeight = static_cast<std::int16_t>(h);
  }
};

struct PromptCase {
  const char* resource;
  std::string startText;
  std::string script;  // what the user does while the dialog is up, from 100 ms on
  int result;
  std::string entered;
};

TEST_F(TextPromptDialogTest, EndsWithTheFieldsTextOnOkAndWithNothingOtherwise) {
  const std::vector<PromptCase> cases = {
      {"Password", "", "at 100 type Secret\nat 200 key enter\n", win::IDOK, "Secret"},
      {"Password", "", "at 100 type Secret\nat 200 click-id 1\n", win::IDOK, "Secret"},
      {"Password", "", "at 200 key enter\n", win::IDOK, ""},
      {"Password", "", "at 100 type Secret\nat 200 key escape\n", win::IDCANCEL, ""},
      {"Password", "", "at 100 type Secret\nat 200 click-id 2\n", win::IDCANCEL, ""},
      {"NameSaver", "Old name", "at 200 key enter\n", win::IDOK, "Old name"},
      {"NameSaver", "Old name",
       "at 100 key end\nat 110 key space\nat 120 type two\nat 200 key enter\n", win::IDOK,
       "Old name two"},
      // The field's text arrives through a buffer of 144 bytes.
      {"NameSaver", std::string(200, 'x'), "at 200 key enter\n", win::IDOK, std::string(143, 'x')},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(std::string(c.resource) + ": " + c.script);
    ASSERT_NO_FATAL_FAILURE(Start(c.script));
    TextPromptDialog dialog(nullptr, c.resource, "Caption", c.startText);
    EXPECT_EQ(dialog.Execute(), c.result);
    EXPECT_EQ(dialog.enteredText(), c.entered);
    vistrel_test::StopHeadlessScreen();
  }
}

TEST_F(TextPromptDialogTest, ClosingFromTheSystemMenuIsCancel) {
  Start("");
  TextPromptDialog dialog(nullptr, "Password", "Caption", "");
  AtTime(100, [] { win::PostMessage(AppState().promptWindow, win::WM_CLOSE, 0, 0); });
  EXPECT_EQ(dialog.Execute(), win::IDCANCEL);
  EXPECT_EQ(dialog.enteredText(), "");
}

TEST_F(TextPromptDialogTest, WhileUpItIsTitledCentredTopmostActiveAndKnownAsThePrompt) {
  for (auto [w, h] : {std::pair{640, 480}, std::pair{800, 600}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    ASSERT_NO_FATAL_FAILURE(Start("at 500 key escape\n", w, h));
    win::HCURSOR arrow = win::LoadCursor(0, win::IDC_ARROW);
    win::SetCursor(win::LoadCursor(0, "cursor_1"));
    bool probed = false;
    AtTime(100, [&] {
      probed = true;
      win::HWND prompt = AppState().promptWindow;
      ASSERT_TRUE(prompt);
      EXPECT_EQ(win::GetActiveWindow(), prompt);
      char title[64];
      win::GetWindowText(prompt, title, sizeof title);
      EXPECT_STREQ(title, "Screen Saver.My Pictures");
      EXPECT_TRUE(win::GetWindowLongPtr(prompt, win::GWL_EXSTYLE) & win::WS_EX_TOPMOST);
      win::RECT window, client;
      win::GetWindowRect(prompt, &window);
      win::GetClientRect(prompt, &client);
      win::POINT origin = CenteredOrigin(client.right, client.bottom);
      EXPECT_EQ(window.left, origin.x);
      EXPECT_EQ(window.top, origin.y);
      EXPECT_EQ(win::SetCursor(arrow), arrow) << "the dialog shows the arrow";
    });
    TextPromptDialog dialog(nullptr, "Password", "Screen Saver.My Pictures");
    EXPECT_EQ(dialog.Execute(), win::IDCANCEL);
    EXPECT_TRUE(probed);
    EXPECT_FALSE(AppState().promptWindow) << "the prompt's window is forgotten when it goes";
    vistrel_test::StopHeadlessScreen();
  }
}

}  // namespace
}  // namespace vistrel
