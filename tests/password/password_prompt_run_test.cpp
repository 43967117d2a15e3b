// Whole runs of a protected generated saver on the headless backend, driven by scripts on the
// virtual clock: the prompt that input brings up, its guard time, the password that ends the
// run, a password set through the setup dialog that must end a later run, and the longest
// password the fields take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/settings_store.h"
#include "password/password_code.h"
#include "platform/kernel/kernel.h"
#include "tests/config/window_dump.h"
#include "tests/engine/test_picture.h"
#include "tests/saver/program_run.h"

namespace {

using namespace vistrel::testing;

constexpr char kDescription[] = "My Pictures";
constexpr char kSection[] = "[Screen Saver.My Pictures]\n";
constexpr char kSaverTitle[] = "Vistrel";
constexpr char kPromptText[] =
    "The screen saver you are using is password protected.  You must type in the screen saver "
    "password to turn off the screen saver.";

class PasswordPromptRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string picture = scratch.Write(
        "picture.bmp", BmpBytes(QuarteredPicture(40, 30, 8, {0xFF0000, 0x00FF00, 0x0000FF})));
    saver = MakeSaver(scratch, "protected.scr", {picture + ",0,0,128,5,0,Flip"}, Store::No,
                      kDescription);
    ASSERT_FALSE(saver.empty()) << scratch.Read("make-errors.txt");
  }
  int Run(const std::vector<std::string>& args, const std::string& script) {
    RunOutcome o = RunProgram(scratch, saver, args, script);
    EXPECT_TRUE(o.exitCode == 0 || o.exitCode == 3) << o.errors;
    return o.exitCode;
  }
  std::string DumpAt(int t, const std::string& name) { return DumpLine(t, scratch, name); }
  WindowDump Dump(const std::string& name) { return ReadDump(scratch, name); }
  // The text of a field of the active window in a dump.
  std::string FieldText(const std::string& dump, int id) {
    WindowDump read = Dump(dump);
    const DumpedWindow* active = read.Active();
    const DumpedWindow* field = active ? active->Child(id) : nullptr;
    return field ? field->text : "(no field " + std::to_string(id) + ")";
  }
  long Beeps(const std::string& dump) { return DumpCounts(scratch.Read(dump + ".json"))["beeps"]; }

  ScratchDirectory scratch;
  std::string saver;
};

// The prompt in a dump: the active window, titled with the description, in front of the saver.
::testing::AssertionResult PromptUp(const WindowDump& dump) {
  const DumpedWindow* prompt = dump.Active();
  if (!prompt) return ::testing::AssertionFailure() << "no active window";
  if (prompt->title != kDescription)
    return ::testing::AssertionFailure() << "the active window is " << prompt->title;
  if (!dump.Find(kSaverTitle)) return ::testing::AssertionFailure() << "the saver is gone";
  if (dump.windows.front().title != kDescription)
    return ::testing::AssertionFailure() << "in front: " << dump.windows.front().title;
  bool text = false;
  for (const DumpedWindow& c : prompt->children)
    text = text || c.text == kPromptText;
  if (!text || !prompt->Child(101) || !prompt->Child(101)->focus)
    return ::testing::AssertionFailure() << "not the password prompt with its field in focus";
  return ::testing::AssertionSuccess();
}

TEST_F(PasswordPromptRunTest, InputBringsThePromptAndOnlyTheRightPasswordEndsTheRun) {
  scratch.Write("CONTROL.INI",
                std::string(kSection) + "PWProtected=1\n[ScreenSaver]\nPassword=kiC\n");
  std::string script = At(100, "move 10 10") + DumpAt(200, "swallowed") +   // the first move
                       At(300, "move 20 10") + DumpAt(400, "asked") +       // the second
                       At(500, "type xyz") + At(600, "key enter") +         // wrong
                       At(650, "key space") + DumpAt(690, "guarded") +      // inside 100 ms
                       At(720, "key space") + DumpAt(800, "again") +        // after them
                       At(900, "key escape") + At(1100, "down left 5 5") +  // Cancel, a click
                       DumpAt(1200, "third") + At(1300, "type abc") +       // in lower case
                       At(1400, "key enter") + At(5000, "end");
  EXPECT_EQ(Run({"/s"}, script), 0);

  WindowDump swallowed = Dump("swallowed");
  EXPECT_EQ(swallowed.windows.size(), 1u);
  EXPECT_TRUE(swallowed.Find(kSaverTitle));
  WindowDump asked = Dump("asked");
  EXPECT_TRUE(PromptUp(asked));
  EXPECT_NE(scratch.Read("asked.json").find("\"cursor\": [320, 240]"), std::string::npos)
      << "the pointer is put at the screen's centre";
  WindowDump guarded = Dump("guarded");
  EXPECT_EQ(guarded.windows.size(), 1u) << "input within 100 ms of the prompt is ignored";
  EXPECT_TRUE(PromptUp(Dump("again")));
  EXPECT_TRUE(PromptUp(Dump("third")));
}

TEST_F(PasswordPromptRunTest, TheRunEndsExactlyWhenTheTypedPasswordsCodeMatches) {
  struct Case {
    const char* name;
    std::string settings;  // the saver's section and the password after it
    std::string typed;     // typed into the prompt, then Enter
    int exitCode;
  };
  const Case cases[] = {
      {"the password", "PWProtected=1\n[ScreenSaver]\nPassword=kiC\n", "abc", 0},
      {"in capitals", "PWProtected=1\n[ScreenSaver]\nPassword=kiC\n", "ABC", 0},
      {"a wrong one", "PWProtected=1\n[ScreenSaver]\nPassword=kiC\n", "abd", 3},
      {"the code itself", "PWProtected=1\n[ScreenSaver]\nPassword=kiC\n", "kiC", 3},
      {"a code in quotes", "PWProtected=1\n[ScreenSaver]\nPassword=\"R}b@\"\n", "zywyeg", 0},
      {"the quoted code itself", "PWProtected=1\n[ScreenSaver]\nPassword=\"R}b@\"\n", "R}b@", 3},
      {"no password stored: an entry", "PWProtected=1\n", "x", 3},
      {"no password stored: nothing", "PWProtected=1\n", "", 0},
      {"a password, protection off at start", "PWProtected=0\n[ScreenSaver]\nPassword=kiC\n", "",
       0},
  };
  for (const Case& c : cases) {
    scratch.Write("CONTROL.INI", kSection + c.settings);
    std::string script = At(100, "key space") + DumpAt(200, "prompt");
    if (!c.typed.empty()) script += At(300, "type " + c.typed);
    script += At(400, "key enter") + At(5000, "end");
    EXPECT_EQ(Run({"/s"}, script), c.exitCode) << c.name;
  }
}

TEST_F(PasswordPromptRunTest, ACloseFromElsewhereIsRefusedWhileProtected) {
  // Alt+F4 asks the saver to close; it is also a key, which brings the prompt.
  scratch.Write("CONTROL.INI",
                std::string(kSection) + "PWProtected=1\n[ScreenSaver]\nPassword=kiC\n");
  EXPECT_EQ(Run({"/s"}, At(100, "key alt+f4") + DumpAt(200, "asked") + At(300, "key escape") +
                            DumpAt(500, "after") + At(1000, "end")),
            3);
  EXPECT_TRUE(PromptUp(Dump("asked")));
  WindowDump after = Dump("after");
  ASSERT_EQ(after.windows.size(), 1u);
  EXPECT_EQ(after.windows.front().title, kSaverTitle);
}

TEST_F(PasswordPromptRunTest, APasswordSetInTheSetupDialogEndsTheNextRun) {
  // "ZYWYEG" has a code that begins and ends with a quote, which must come back whole.
  std::string setup = At(300, "click-id 601") + At(400, "click-id 602") + At(500, "click-id 105") +
                      At(510, "type zywyeg") + At(600, "click-id 106") + At(610, "type zywyeg") +
                      At(700, "click-id 1") + At(800, "click-id 1") + At(5000, "end");
  ASSERT_EQ(Run({"/c"}, setup), 0);
  // The password is written when its dialog closes, protection when the setup dialog does.
  EXPECT_EQ(scratch.Read("CONTROL.INI"),
            "[Screensaver]\nPassword=\"R}b@\"\n" + std::string(kSection) + "PWProtected=1\n");
  EXPECT_EQ(Run({"/s"}, At(100, "key space") + At(300, "type zywyeg") + At(400, "key enter") +
                            At(5000, "end")),
            0);
}

// Each password field takes 40 characters, what CONTROL.INI's password reads back, however wide
// they are: the change dialog stores what it took, the prompt takes the same, and the run ends.
TEST_F(PasswordPromptRunTest, EveryPasswordTheChangeDialogStoresEndsTheRun) {
  constexpr std::size_t kLongest = 40;
  struct Case {
    std::size_t length;
    const char* pattern;  // repeated to the length
  };
  const Case cases[] = {
      {1, "i"},   {1, "W"},   {34, "il"}, {34, "WM"}, {35, "il"},
      {35, "WM"}, {40, "li"}, {40, "MW"}, {41, "il"}, {41, "WM"},
  };
  for (const Case& c : cases) {
    std::string password;
    while (password.size() < c.length)
      password += c.pattern[password.size() % std::string_view(c.pattern).size()];
    std::string kept = password.substr(0, kLongest);
    long refused = static_cast<long>(password.size() - kept.size());
    std::string name = std::to_string(c.length) + " of " + c.pattern;
    scratch.Write("CONTROL.INI", "");
    std::string setup =
        At(300, "click-id 601") + At(400, "click-id 602") + At(500, "click-id 105") +
        At(510, "type " + password) + At(600, "click-id 106") + At(610, "type " + password) +
        DumpAt(650, "change") + At(700, "click-id 1") + At(800, "click-id 1") + At(5000, "end");
    ASSERT_EQ(Run({"/c"}, setup), 0) << name;
    EXPECT_EQ(FieldText("change", 105), kept) << name;
    EXPECT_EQ(FieldText("change", 106), kept) << name;
    EXPECT_EQ(Beeps("change"), 2 * refused) << name << ": one beep in each field";
    EXPECT_NE(scratch.Read("CONTROL.INI").find("Password="), std::string::npos) << name;
    EXPECT_EQ(Run({"/s"}, At(100, "key space") + At(300, "type " + password) +
                              DumpAt(350, "prompt") + At(400, "key enter") + At(5000, "end")),
              0)
        << name;
    EXPECT_EQ(FieldText("prompt", 101), kept) << name;
    EXPECT_EQ(Beeps("prompt"), refused) << name;
  }
}

TEST_F(PasswordPromptRunTest, AnOldPasswordOf38CharactersCanBeTypedAndChanged) {
  // As the Desktop control panel would have written it.
  const std::string old = "WMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWM";
  ASSERT_EQ(old.size(), 38u);
  vistrel::PasswordCode code = vistrel::EncodePassword(old);
  ASSERT_TRUE(win::ProfileValueReadsBack(code));
  ASSERT_NE(code.front(), '"');
  scratch.Write("CONTROL.INI",
                std::string(kSection) + "PWProtected=1\n[ScreenSaver]\nPassword=" + code + "\n");
  std::string setup = At(300, "click-id 602") + At(400, "click-id 104") + At(410, "type " + old) +
                      At(500, "click-id 105") + At(510, "type abc") + At(600, "click-id 106") +
                      At(610, "type abc") + DumpAt(650, "change") + At(700, "click-id 1") +
                      DumpAt(750, "changed") + At(800, "click-id 1") + At(5000, "end");
  ASSERT_EQ(Run({"/c"}, setup), 0);
  EXPECT_EQ(FieldText("change", 104), old);
  EXPECT_EQ(Beeps("change"), 0);
  EXPECT_FALSE(Dump("changed").Find("Change Password")) << "the old password was right";
  EXPECT_EQ(scratch.Read("CONTROL.INI"),
            std::string(kSection) + "PWProtected=1\n[ScreenSaver]\nPassword=kiC\n");
}

}  // namespace
