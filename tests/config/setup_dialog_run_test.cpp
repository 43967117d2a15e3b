// Whole runs of a generated saver in Configure mode on the headless backend: its setup dialog,
// what it shows of the protection setting and the description, and what it leaves in
// CONTROL.INI when it closes one way or the other.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/config/window_dump.h"
#include "tests/saver/program_run.h"

namespace {

using namespace vistrel::testing;

constexpr char kTitle[] = "Screen Saver Setup";
constexpr char kDescription[] = "My Pictures";
constexpr char kSection[] = "[Screen Saver.My Pictures]\n";
constexpr int kOk = 1, kCancel = 2, kProtected = 601, kSetPassword = 602, kDescriptionText = 105;
constexpr std::uint32_t kButtonType = 0xF, kPushButton = 0, kDefaultPushButton = 1;

class SetupDialogRunTest : public ::testing::Test {
 protected:
  // An empty path means that making the saver failed. The fatal assertion in SetUp then keeps the
  // test body from running and shows the maker's messages.
  void SetUp() override {
    saver = MakeSaver(scratch, "made.scr", {"/pics/a.bmp,0,0,0,5,0,Flip"}, Store::No, kDescription);
    ASSERT_FALSE(saver.empty()) << scratch.Read("make-errors.txt");
  }
  // DumpAt and Dump belong together through the name: the script writes the dump during the run,
  // and Dump reads it after RunProgram has returned.
  std::string DumpAt(int t, const std::string& name) { return DumpLine(t, scratch, name); }
  WindowDump Dump(const std::string& name) { return ReadDump(scratch, name); }

  ScratchDirectory scratch;
  std::string saver;
};

TEST_F(SetupDialogRunTest, ItShowsTheSettingAndWritesItBackOnlyOnOk) {
  struct Case {
    const char* name;
    std::string settings;  // the saver's section, when there is one
    std::string script;    // from 500 ms on; it must close the dialog
    bool checkedAtOpen;
    std::string iniAfter;
  };
  const std::string kOn = std::string(kSection) + "PWProtected=1\n";
  // In the Escape and Alt+F4 cases the check box is clicked off first, so a write on closing would
  // leave PWProtected=0 and be noticed.
  const Case cases[] = {
      {"no setting: off, and Enter writes it", "", At(500, "key enter"), false,
       std::string(kSection) + "PWProtected=0\n"},
      {"on, unchecked, OK", kOn, At(500, "click-id 601") + At(600, "click-id 1"), true,
       std::string(kSection) + "PWProtected=0\n"},
      {"7 counts as on and is written back as 1", std::string(kSection) + "PWProtected=7\n",
       At(500, "key enter"), true, kOn},
      {"a value without digits is off", std::string(kSection) + "PWProtected=yes\n",
       At(500, "click-id 601") + At(600, "key enter"), false, kOn},
      {"Escape writes nothing", kOn, At(500, "click-id 601") + At(600, "key escape"), true, kOn},
      {"Alt+F4 writes nothing", kOn, At(500, "click-id 601") + At(600, "key alt+f4"), true, kOn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces what the previous case left behind, so the cases do not depend on their order.
    scratch.Write("CONTROL.INI", c.settings);
    // The dump at 300 ms comes before the first scripted action at 500 ms and so shows the dialog
    // as it opened.
    RunOutcome o =
        RunProgram(scratch, saver, {"/c"}, DumpAt(300, "open") + c.script + At(5000, "end"));
    EXPECT_EQ(o.exitCode, 0) << o.errors;
    WindowDump open = Dump("open");
    const DumpedWindow* dialog = open.Find(kTitle);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->active);
    EXPECT_EQ(dialog->Child(kDescriptionText)->text, kDescription);
    EXPECT_EQ(dialog->Child(kProtected)->checked, c.checkedAtOpen ? 1 : 0);
    EXPECT_EQ(dialog->Child(kSetPassword)->enabled, c.checkedAtOpen);
    // The whole text is compared, so an additional key or section fails as well.
    EXPECT_EQ(scratch.Read("CONTROL.INI"), c.iniAfter);
  }
}

TEST_F(SetupDialogRunTest, TheSetPasswordButtonFollowsTheCheckBoxAndOpensTheChangeDialog) {
  // Each dump follows the action it observes by 100 ms. Escape at 900 closes the change dialog
  // alone: the click at 1000 still reaches the setup dialog, which OK closes at 1200.
  RunOutcome o =
      RunProgram(scratch, saver, {"/c"},
                 At(500, "click-id 601") + DumpAt(600, "checked") + At(700, "click-id 602") +
                     DumpAt(800, "changing") + At(900, "key escape") + At(1000, "click-id 601") +
                     DumpAt(1100, "unchecked") + At(1200, "click-id 1") + At(5000, "end"));
  EXPECT_EQ(o.exitCode, 0) << o.errors;
  EXPECT_TRUE(Dump("checked").Find(kTitle)->Child(kSetPassword)->enabled);
  WindowDump changing = Dump("changing");
  ASSERT_TRUE(changing.Active());
  EXPECT_EQ(changing.Active()->title, "Change Password");
  EXPECT_TRUE(changing.Find(kTitle)) << "the setup dialog stays behind it";
  EXPECT_FALSE(Dump("unchecked").Find(kTitle)->Child(kSetPassword)->enabled);
  // The box was on in between but off at OK, so 0 is stored, and the cancelled password change
  // leaves no key of its own.
  EXPECT_EQ(scratch.Read("CONTROL.INI"), std::string(kSection) + "PWProtected=0\n");
}

// The look of the default button follows the focus among the shown buttons; the hidden cancel
// button keeps the default push button style of its template, and Esc still reaches it.
TEST_F(SetupDialogRunTest, TheHiddenCancelButtonStaysTheDefaultPushButtonOfItsTemplate) {
  scratch.Write("CONTROL.INI", "");
  RunOutcome o = RunProgram(scratch, saver, {"/c"},
                            DumpAt(300, "open") + At(500, "click-id 601") + At(600, "key tab") +
                                At(700, "key tab") + DumpAt(800, "moved") + At(900, "key escape") +
                                At(5000, "end"));
  EXPECT_EQ(o.exitCode, 0) << o.errors;
  struct Case {
    const char* dump;
    int focus;
    int looksDefault;
  };
  for (const Case& c : {Case{"open", kOk, kOk}, Case{"moved", kSetPassword, kSetPassword}}) {
    SCOPED_TRACE(c.dump);
    WindowDump dump = Dump(c.dump);
    const DumpedWindow* dialog = dump.Find(kTitle);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->Child(c.focus)->focus);
    for (int id : {kOk, kSetPassword}) {
      EXPECT_EQ(dialog->Child(id)->style & kButtonType,
                id == c.looksDefault ? kDefaultPushButton : kPushButton)
          << id;
    }
    const DumpedWindow* hidden = dialog->Child(kCancel);
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->visible);
    EXPECT_EQ(hidden->style & kButtonType, kDefaultPushButton);
  }
  EXPECT_EQ(scratch.Read("CONTROL.INI"), "") << "Esc writes nothing";
}

}  // namespace
